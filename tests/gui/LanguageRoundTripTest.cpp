// Switching the language back and forth gives the window a fresh start in
// that language gives it: the same texts, each control as large as its text
// and none over another, while the title, the status bar and the device's
// option names keep telling what they told before the switch.

#include "DialogDriver.h"
#include "GuiTestEnvironment.h"
#include "LanguageDriver.h"
#include "ToolIds.h"
#include "WindowSnapshot.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace {

// The window of a fresh start of this program in `language` ("ch" or "en"),
// as a child run of these tests writes it.
bool FreshStartShot(const char* language, WindowShot& shot)
{
    const std::string path =
        (GuiTestEnvironment::s_scratch / (std::string("fresh-") + language + ".txt")).string();
    const std::string command = std::string("VELK_GUI_START_LANGUAGE=") + language +
                                " VELK_GUI_SNAPSHOT='" + path + "' /proc/" +
                                std::to_string(getpid()) + "/exe >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    return ReadWindowShot(path, shot);
}

// What a switch must leave alone: texts of the settings, the engine and the
// device.
struct StateTexts {
    wxString title;
    std::vector<wxString> status;
    std::vector<wxString> optionLabels;

    static StateTexts Now()
    {
        MainFrame* frame = MainFrame::Instance();
        StateTexts state;
        state.title = frame->GetTitle();
        for (int field = 0; field < 3; ++field)
            state.status.push_back(frame->GetStatusBar()->GetStatusText(field));
        for (int option = 1; option <= 5; ++option) {
            auto* label =
                FindIn<wxStaticText>(*frame, wxString::Format("m_staticTextOption%d", option));
            state.optionLabels.push_back(label ? label->GetLabel() : wxString("(missing)"));
        }
        return state;
    }
};

// Pictures of the three pages for a person to look at, when asked for.
void SavePagePictures(const wxString& step)
{
    if (!std::getenv("VELK_GUI_PICTURES"))
        return;
    MainFrame* frame = MainFrame::Instance();
    auto* book = FindIn<wxSimplebook>(*frame, "m_simpleBookProg");
    for (size_t page = 0; page < book->GetPageCount(); ++page) {
        book->SetSelection(page);
        SaveWindowPicture(*frame, wxString::Format("%s-page%zu", step, page));
    }
    book->SetSelection(0);
}

void ExpectSameWindow(const WindowShot& fresh, const WindowShot& now)
{
    EXPECT_EQ(now.title, fresh.title);
    EXPECT_EQ(now.menus, fresh.menus);
    EXPECT_EQ(now.toolTips, fresh.toolTips);
    std::map<wxString, ControlShot> freshControls;
    for (const ControlShot& c : fresh.controls)
        freshControls[c.name] = c;
    EXPECT_EQ(now.controls.size(), fresh.controls.size());
    for (const ControlShot& c : now.controls) {
        SCOPED_TRACE(c.name + " \"" + c.label + "\"");
        const auto found = freshControls.find(c.name);
        ASSERT_NE(found, freshControls.end());
        const ControlShot& f = found->second;
        EXPECT_EQ(c.label, f.label);
        EXPECT_EQ(wxSize(c.bestWidth, c.bestHeight), wxSize(f.bestWidth, f.bestHeight));
        // Labels and check boxes are exactly as large as their text; buttons
        // may grow with the window.
        if (c.fixedToText) {
            EXPECT_EQ(wxSize(c.width, c.height), wxSize(f.width, f.height));
        }
        EXPECT_GE(c.width, c.bestWidth) << "the text is cut";
        EXPECT_GE(c.height, c.bestHeight) << "the text is cut";
    }
}

TEST(LanguageRoundTrip, EverySwitchGivesTheWindowOfAFreshStartInThatLanguage)
{
    WindowShot freshChinese, freshEnglish;
    ASSERT_TRUE(FreshStartShot("ch", freshChinese)) << "the child run in Chinese";
    ASSERT_TRUE(FreshStartShot("en", freshEnglish)) << "the child run in English";
    ASSERT_FALSE(freshChinese.controls.empty());
    // The fresh windows themselves: nothing cut, nothing overlapping.
    for (const WindowShot* fresh : {&freshChinese, &freshEnglish}) {
        for (const ControlShot& c : fresh->controls) {
            SCOPED_TRACE(c.name);
            EXPECT_GE(c.width, c.bestWidth);
        }
    }

    MainFrame* frame = MainFrame::Instance();
    ChooseLanguage(1);
    RunEventLoopFor(std::chrono::milliseconds(50));
    // A device with options chosen and the box connected: a switch must not
    // take back what they put on screen.
    auto* devices = FindIn<wxComboBox>(*frame, "m_comboBoxDevice");
    ASSERT_NE(devices, nullptr);
    ChooseInCombo(*frame, "m_comboBoxDevice", devices->FindString("QZ8N16", true));
    wxCommandEvent press(wxEVT_TOOL, ToolId("connect_plc"));
    press.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(press);
    // The connection is reported first, the operation's result last.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            return frame->GetStatusBar()->GetStatusText(0) == "Connected." &&
                   frame->GetStatusBar()->GetStatusText(2) == "Successful to connect target.";
        },
        std::chrono::seconds(20)));
    const StateTexts before = StateTexts::Now();
    EXPECT_EQ(before.title, "Velk Programmer") << "the settings' title";
    EXPECT_NE(before.optionLabels[0], "Option1:") << "the device names its options";
    struct Step {
        const char* what;
        int position;
        const WindowShot& fresh;
    };
    const Step steps[] = {
        {"to Chinese", 0, freshChinese},
        {"back to English", 1, freshEnglish},
        {"to Chinese again", 0, freshChinese},
        {"and English again", 1, freshEnglish},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ChooseLanguage(step.position);
        RunEventLoopFor(std::chrono::milliseconds(50));
        SavePagePictures(wxString::Format("switch-%d", int(&step - steps)));
        ExpectSameWindow(step.fresh, TakeWindowShot(*frame));
        EXPECT_EQ(OverlappingControls(*frame), std::vector<wxString>());
        const StateTexts now = StateTexts::Now();
        EXPECT_EQ(now.title, before.title);
        EXPECT_EQ(now.status, before.status);
        EXPECT_EQ(now.optionLabels, before.optionLabels);
    }
}

} // namespace
