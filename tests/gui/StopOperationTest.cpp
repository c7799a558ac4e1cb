// Stopping a long program through the real window against the virtual box:
// the Stop tool and the Esc key, and the status bar's real progress on the way.
// With VELK_SCREENSHOT_DIR set, the screen is pictured mid-program.

#include "CatalogueChipLayout.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "StatusBarProgress.h"
#include "ToolIds.h"
#include "WindowLookup.h"
#include "WindowSnapshot.h"
#include "rows/RowList.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <string>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLargeFlash = 1024 * 1024;

wxString LogText()
{
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

bool WaitForLog(const wxString& text, size_t from, std::chrono::seconds limit = 30s)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, limit);
}

void PressTool(const char* name)
{
    MainFrame* frame = MainFrame::Instance();
    wxCommandEvent event(wxEVT_TOOL, ToolId(name));
    event.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
}

// Tool → Stop, the last item, after a separator.
wxMenuItem* StopMenuItem()
{
    wxMenu* tool = MainFrame::Instance()->GetMenuBar()->GetMenu(2);
    const size_t count = tool->GetMenuItemCount();
    if (count < 2 || !tool->FindItemByPosition(count - 2)->IsSeparator())
        return nullptr;
    wxMenuItem* stop = tool->FindItemByPosition(count - 1);
    return stop->GetId() == ToolId("stop_operation") ? stop : nullptr;
}

// Whether Tool → Stop is enabled when the menu opens: opening it brings its
// items up to date, as GTK does when it shows the menu.
bool StopMenuItemEnabled()
{
    wxMenuItem* stop = StopMenuItem();
    if (!stop)
        return false;
    stop->GetMenu()->UpdateUI(MainFrame::Instance());
    return stop->IsEnabled();
}

bool StopToolEnabled()
{
    // The tool's state follows the engine at idle time, as the running
    // application's event loop sends it.
    wxTheApp->ProcessIdle();
    return MainFrame::Instance()->GetToolBar()->GetToolEnabled(ToolId("stop_operation"));
}

// The percent a progress text starts with (" 42%  ..."), -1 when none.
int PercentOf(const wxString& text)
{
    long percent = -1;
    const wxString number = text.BeforeFirst('%').Trim(false);
    return !text.Contains("%") || !number.ToLong(&percent) ? -1 : static_cast<int>(percent);
}

enum class StopBy { Tool, ToolMenu, EscKey };

// Not parameterised: value-parameterised suites run after the last plain
// test, and that one closes the window.
class StopOperationWindowTest : public ::testing::Test {
protected:
    // The catalogue's MR3210 with 1 MiB of Flash in a box of its own, at USB
    // full-speed pace: programming all of it takes about a minute.
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_bench = MakeVirtualBench(CatalogueChipLayout("MR3210"));
        m_bench.box->SetReportDelay(1ms);
        InstallDeviceLink(m_bench.bus);
        ProgramManager& manager = m_frame->Manager();
        m_savedJob = manager.Config();
        manager.SelectDevice("MR3210");
        RowListBuilder rows;
        uint8_t bytes[16];
        for (uint32_t address = 0; address < kLargeFlash; address += 16) {
            for (uint32_t i = 0; i < 16; ++i)
                bytes[i] = static_cast<uint8_t>((address + i) * 7 + 1);
            rows.AddRow(address, bytes, sizeof bytes);
        }
        ProgramConfigRecord& job = manager.Config();
        job.ProgramFlashData = rows.Build();
        job.MemorySelectFlash = true;
        job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    }
    void TearDown() override
    {
        // A test that failed before its stop must not leave a minute of
        // programming behind for the tests after it.
        ProgramManager::Instance().StopOperation();
        RunEventLoopUntil([] { return !ProgramManager::Instance().IsOperationRunning(); }, 30s);
        InstallDeviceLink(GuiTestEnvironment::s_bench.bus);
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->Manager().Config() = m_savedJob;
            // The catalogue's current device as well, for the tests after this one.
            if (!m_savedJob.MemoryDeviceName.empty())
                frame->Manager().SelectDevice(wxString::FromUTF8(m_savedJob.MemoryDeviceName));
        }
    }

    void Stop(StopBy by)
    {
        if (by == StopBy::Tool) {
            PressTool("stop_operation");
            return;
        }
        if (by == StopBy::ToolMenu) {
            ASSERT_TRUE(StopMenuItemEnabled());
            wxCommandEvent choose(wxEVT_MENU, StopMenuItem()->GetId());
            choose.SetEventObject(m_frame);
            m_frame->GetEventHandler()->ProcessEvent(choose);
            return;
        }
        // The key as the display sends it, to the window that has the focus.
        // Without a window manager the key goes to the window under the pointer.
        m_frame->Raise();
        auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
        ASSERT_NE(log, nullptr);
        wxUIActionSimulator keys;
        keys.MouseMove(log->GetScreenRect().GetPosition() + wxPoint(20, 20));
        keys.MouseClick();
        RunEventLoopFor(100ms);
        keys.Char(WXK_ESCAPE);
    }

    // Stop ends the program, leaves program mode, and the next verify tells the truth.
    void ProgramThenStop(StopBy by);

    MainFrame* m_frame = nullptr;
    VirtualBench m_bench;
    ProgramConfigRecord m_savedJob;
};

void StopOperationWindowTest::ProgramThenStop(StopBy by)
{
    wxStatusBar* status = m_frame->GetStatusBar();
    auto* bar = FindControl<wxGauge>("m_gaugeBlockProgress");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([] { return !StopToolEnabled(); }, 5s))
        << "nothing to stop before the program";
    ASSERT_NE(StopMenuItem(), nullptr);
    EXPECT_EQ(StopMenuItem()->GetItemLabelText(), "Stop");
    EXPECT_FALSE(StopMenuItemEnabled());

    const size_t from = LogText().size();
    PressTool("program_file");
    ASSERT_TRUE(WaitForLog("Programming...", from));
    ASSERT_TRUE(RunEventLoopUntil(StopToolEnabled, 5s)) << "Stop is offered while it runs";

    // The status bar's percent rises while the blocks go out.
    int first = -1;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            first = PercentOf(status->GetStatusText(StatusBarProgress::kTextField));
            return first >= 1;
        },
        30s))
        << status->GetStatusText(StatusBarProgress::kTextField);
    int later = first;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            later = PercentOf(status->GetStatusText(StatusBarProgress::kTextField));
            return later > first;
        },
        30s));
    EXPECT_TRUE(bar->IsShown());
    EXPECT_GE(bar->GetValue(), first);
    const wxString figures = status->GetStatusText(StatusBarProgress::kTextField);
    EXPECT_TRUE(figures.Contains(" KiB/s  ") && figures.EndsWith(" left")) << figures;
    if (by == StopBy::Tool)
        SaveWindowPicture(*MainFrame::Instance(), "stop-mid-program");

    Stop(by);
    ASSERT_TRUE(WaitForLog(ProgramManager::kStoppedText, from, 10s)) << LogText();
    ASSERT_TRUE(RunEventLoopUntil([] { return !StopToolEnabled(); }, 5s));
    EXPECT_FALSE(StopMenuItemEnabled());
    EXPECT_FALSE(m_bench.box->InProgramMode()) << "program mode is left";
    const wxString log = LogText().Mid(from);
    EXPECT_FALSE(log.Contains("Successful")) << log;
    EXPECT_TRUE(log.Contains(ProgramManager::kStoppingText)) << log;
    // The area's line says what the chip holds now.
    EXPECT_TRUE(log.Contains("Flash: " + wxString(ProgramManager::kStoppedPartWrittenText).Trim()))
        << log;
    EXPECT_EQ(status->GetStatusText(2), ProgramManager::kStoppedText);
    EXPECT_FALSE(bar->IsShown()) << "the bar goes with the operation";
    EXPECT_EQ(status->GetStatusText(StatusBarProgress::kTextField), "");
    EXPECT_EQ(m_bench.box->Chip().Read(ChipArea::Flash, kLargeFlash - 16, 16),
              std::vector<uint8_t>(16, 0xFF));

    // The engine works on: a verify compares the half-written chip.
    m_bench.box->SetReportDelay(0ms);
    const size_t verifyFrom = LogText().size();
    PressTool("verify_file");
    ASSERT_TRUE(WaitForLog("Flash: unequal.", verifyFrom)) << LogText().Mid(verifyFrom);
    EXPECT_FALSE(LogText().Mid(verifyFrom).Contains("Flash: equal."));
    EXPECT_FALSE(LogText().Mid(verifyFrom).Contains(ProgramManager::kStoppedText));
}

TEST_F(StopOperationWindowTest, TheStopToolEndsAProgramAfterItsCurrentBlock)
{
    ProgramThenStop(StopBy::Tool);
}

TEST_F(StopOperationWindowTest, ToolStopEndsAProgramAfterItsCurrentBlock)
{
    ProgramThenStop(StopBy::ToolMenu);
}

TEST_F(StopOperationWindowTest, TheEscKeyEndsAProgramAfterItsCurrentBlock)
{
    ProgramThenStop(StopBy::EscKey);
}

} // namespace
