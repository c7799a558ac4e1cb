// The real application start-up, under a display.

#include "CommandDriver.h"
#include "EventLoop.h"
#include "LanguageDriver.h"
#include "LanguageManager.h"
#include "MainFrame.h"
#include "ProgramManager.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>

namespace {

using namespace std::chrono_literals;

// Runs first: nothing may have touched the engine yet.
TEST(Startup, ShowsTheStartUpTextsAndCreatesNoProgramManager)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->IsShownOnScreen(); }));
    RunEventLoopFor(200ms);

    // After start-up the title is the one the settings give, and the status
    // bar shows the language texts the start-up applied over the initial ones.
    EXPECT_EQ(frame->GetTitle(), "Velk Programmer");
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    // Three message fields, then the block progress's text and bar, which
    // take no room until an operation reports blocks.
    ASSERT_EQ(status->GetFieldsCount(), 5);
    EXPECT_EQ(status->GetStatusWidth(3), 0);
    EXPECT_EQ(status->GetStatusWidth(4), 0);
    EXPECT_EQ(status->GetStatusText(0), "Disconnected");
    EXPECT_EQ(status->GetStatusText(1), "Device:");
    EXPECT_EQ(status->GetStatusText(2), "Welcome to use Programmer");
    EXPECT_FALSE(ProgramManager::Exists());
}

// Runs second: start-up built the Home page only, and the Settings and Data
// pages built later show what the window was told before, here a switch of
// language and the "Log operations" choice of the settings file.
TEST(Startup, PagesBuiltOnFirstShowTakeTheLanguageChosenBefore)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    const auto label = [&](const char* name) {
        wxWindow* control = wxWindow::FindWindowByName(name, frame);
        return control ? control->GetLabel() : wxString("(missing)");
    };
    ASSERT_EQ(label("m_checkBoxLogOperations"), "(missing)") << "start-up built the Settings page";
    ASSERT_EQ(label("m_buttonRead"), "(missing)") << "start-up built the Data page";

    struct Expected {
        const char* control;
        int text;
        const char* colon;
    };
    const Expected expected[] = {
        {"m_staticTextSettingsDevice", 300, ":"},
        {"m_checkBoxBlankCheck", 301, ""},
        {"m_checkBoxLogOperations", 311, ""},
        {"m_buttonRead", 200, ""},
        {"m_buttonWrite", 201, ""},
    };
    ChooseLanguage(0);
    const wxString chineseRead = LanguageManager::Instance().GetText(200);
    ASSERT_NE(chineseRead, "Read");
    PressTool("goto_settings");
    PressTool("goto_data");
    RunEventLoopFor(50ms);
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.control);
        EXPECT_EQ(label(row.control), LanguageManager::Instance().GetText(row.text) + row.colon);
    }
    auto* logOperations =
        dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("m_checkBoxLogOperations", frame));
    ASSERT_NE(logOperations, nullptr);
    EXPECT_TRUE(logOperations->GetValue());

    ChooseLanguage(1);
    PressTool("goto_home");
    EXPECT_EQ(label("m_buttonRead"), "Read");
    EXPECT_EQ(label("m_checkBoxLogOperations"), "Log operations");
}

TEST(Startup, GaugeShowsPulseValuesAboveItsRangeAsAFullBar)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    auto* gauge = wxDynamicCast(frame->FindWindowByName("m_gaugeProgress"), wxGauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->IsShown());
    frame->ShowProgress(99);
    EXPECT_TRUE(gauge->IsShown());
    EXPECT_EQ(gauge->GetValue(), 99);
    frame->ShowProgress(150);
    EXPECT_EQ(gauge->GetValue(), 100);
    frame->HideProgress();
    EXPECT_FALSE(gauge->IsShown());
}

TEST(Startup, WarningHighlightColoursTheStatusBar)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    wxStatusBar* status = frame->GetStatusBar();
    frame->SetStatus(2, "Failed", true);
    EXPECT_EQ(status->GetBackgroundColour(), wxColour(255, 135, 55));
    frame->SetStatus(1, "Device: X", false);
    EXPECT_EQ(status->GetBackgroundColour(), wxColour(255, 135, 55))
        << "fields 0 and 1 leave the colour alone";
    frame->SetStatus(2, "Fine", false);
    EXPECT_EQ(status->GetBackgroundColour(), wxColour(252, 252, 252));
}

} // namespace
