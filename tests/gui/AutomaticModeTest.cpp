// Automatic mode through the real window against the virtual box: the Tool
// menu's Automatic item, boards placed and taken off, the verdict and the
// counters beside the log, each board's operations in the traceability log,
// and Stop. With VELK_SCREENSHOT_DIR set, the window is pictured after the
// second board passed.

#include "CatalogueChipLayout.h"
#include "CommandDriver.h"
#include "DeviceSetup.h"
#include "GuiTestEnvironment.h"
#include "ProgramManager.h"
#include "ToolIds.h"
#include "WindowSnapshot.h"
#include "WindowTraceLog.h"
#include "rows/RowList.h"

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <string>

namespace {

using namespace std::chrono_literals;

wxString LabelOf(const char* name)
{
    auto* text = FindControl<wxStaticText>(name);
    return text ? text->GetLabel() : wxString("<no " + wxString(name) + ">");
}

bool WaitForLabel(const char* name, const wxString& label)
{
    return RunEventLoopUntil([&] { return LabelOf(name) == label; }, 30s);
}

// Tool → Automatic: the item after its own separator, just before Stop's.
wxMenuItem* AutomaticMenuItem()
{
    wxMenu* tool = MainFrame::Instance()->GetMenuBar()->GetMenu(2);
    const size_t count = tool->GetMenuItemCount();
    if (count < 4 || !tool->FindItemByPosition(count - 4)->IsSeparator())
        return nullptr;
    wxMenuItem* item = tool->FindItemByPosition(count - 3);
    return item->GetId() == ToolId("auto_mode") ? item : nullptr;
}

// Every record in the log the window writes to, oldest first.
std::vector<TraceRecord> TraceRecords()
{
    EXPECT_NE(MainFrame::Instance()->TraceRecorder(), nullptr) << "Log operations is off";
    return WindowTraceRecords();
}

// "program ok" for each record from `from` on.
std::vector<std::string> OperationsSince(size_t from)
{
    std::vector<TraceRecord> records = TraceRecords();
    std::vector<std::string> operations;
    for (size_t i = from; i < records.size(); ++i)
        operations.push_back(records[i].operation + (records[i].ok ? " ok" : " failed"));
    return operations;
}

void ChooseAutomatic(wxMenuItem& automatic)
{
    wxCommandEvent choose(wxEVT_MENU, automatic.GetId());
    choose.SetEventObject(MainFrame::Instance());
    MainFrame::Instance()->GetEventHandler()->ProcessEvent(choose);
}

class AutomaticModeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_bench = MakeVirtualBench(CatalogueChipLayout("MR3210"));
        InstallDeviceLink(m_bench.bus);
        ProgramManager& manager = m_frame->Manager();
        m_savedJob = manager.Config();
        manager.SelectDevice("MR3210");
        RowListBuilder rows;
        uint8_t bytes[16];
        for (uint32_t address = 0; address < 4096; address += 16) {
            for (uint32_t i = 0; i < 16; ++i)
                bytes[i] = static_cast<uint8_t>(address + i * 3);
            rows.AddRow(address, bytes, sizeof bytes);
        }
        ProgramConfigRecord& job = manager.Config();
        job.ProgramFlashData = rows.Build();
        job.MemorySelectFlash = true;
        job.MemorySelectEEPROM = job.MemorySelectOptions = false;
        job.Programming = job.Verify = true;
        job.BlankCheck = false;
        job.EraseType = EraseMode::None;
    }
    void TearDown() override
    {
        ProgramManager& manager = ProgramManager::Instance();
        manager.StopAutomatic();
        RunEventLoopUntil([&] { return !manager.IsAutomaticRunning(); }, 30s);
        InstallDeviceLink(GuiTestEnvironment::s_bench.bus);
        manager.Config() = m_savedJob;
        if (!m_savedJob.MemoryDeviceName.empty())
            manager.SelectDevice(wxString::FromUTF8(m_savedJob.MemoryDeviceName));
    }

    MainFrame* m_frame = nullptr;
    VirtualBench m_bench;
    ProgramConfigRecord m_savedJob;
};

TEST_F(AutomaticModeWindowTest, ProgramsEachPlacedBoardAndCountsThem)
{
    wxMenuItem* automatic = AutomaticMenuItem();
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->GetItemLabelText(), "Automatic");
    automatic->GetMenu()->UpdateUI(m_frame);
    ASSERT_TRUE(automatic->IsEnabled());
    // At USB pace, so each operation of a board ends at a time of its own.
    m_bench.box->SetReportDelay(1ms);
    const size_t logStart = LogText().length();
    const size_t recordStart = TraceRecords().size();
    ChooseAutomatic(*automatic);

    auto* panel = FindControl<wxWindow>("m_panelAutomatic");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShownOnScreen());
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoPassed", "Passed: 1"));
    EXPECT_EQ(LabelOf("m_staticTextAutoVerdict"), "PASS");
    EXPECT_EQ(LabelOf("m_staticTextAutoFailed"), "Failed: 0");
    EXPECT_TRUE(LabelOf("m_staticTextAutoSince").StartsWith("Since "));
    // Started once: the item waits for Stop.
    automatic->GetMenu()->UpdateUI(m_frame);
    EXPECT_FALSE(automatic->IsEnabled());

    // Left in place, the board is not programmed again.
    RunEventLoopFor(1s);
    EXPECT_EQ(LabelOf("m_staticTextAutoPassed"), "Passed: 1");

    // The status bar tells the board's verdict.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), ProgramManager::kBoardPassedText);

    m_bench.box->RemoveTarget();
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoVerdict", "WAITING"));
    // The longest verdict fits its box whole.
    auto* verdict = FindControl<wxStaticText>("m_staticTextAutoVerdict");
    ASSERT_NE(verdict, nullptr);
    RunEventLoopFor(100ms);
    EXPECT_GE(verdict->GetSize().x, verdict->GetTextExtent("WAITING").x);
    m_bench.box->PlaceTarget();
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoPassed", "Passed: 2"));
    EXPECT_EQ(LabelOf("m_staticTextAutoVerdict"), "PASS");
    EXPECT_EQ(LabelOf("m_staticTextAutoFailed"), "Failed: 0");
    EXPECT_NE(LogText().find(ProgramManager::kBoardPassedText, logStart), wxString::npos);
    // Each board's operations are records of their own, as the yield report
    // counts them: the box, the job, the device and the target of the board,
    // each at the time it ended.
    const std::vector<std::string> twoBoards = {"program ok", "verify ok", "program ok",
                                                "verify ok"};
    EXPECT_EQ(OperationsSince(recordStart), twoBoards);
    const std::vector<TraceRecord> records = TraceRecords();
    for (size_t i = recordStart; i < records.size(); ++i) {
        EXPECT_EQ(records[i].device, "MR3210");
        EXPECT_EQ(records[i].targetId, CatalogueChipLayout("MR3210").identifier);
        EXPECT_EQ(records[i].station, DefaultStationName());
        EXPECT_EQ(records[i].boxSerial, "VB0001");
        EXPECT_GT(records[i].durationSeconds, 0.0);
    }
    ASSERT_EQ(records.size(), recordStart + 4);
    EXPECT_LT(records[recordStart].time, records[recordStart + 1].time);
    EXPECT_LT(records[recordStart + 2].time, records[recordStart + 3].time);
    m_frame->Raise();
    RunEventLoopFor(300ms);
    SaveWindowPicture(*MainFrame::Instance(), "automatic-mode");

    // Stop, waiting for a board, ends automatic mode at once.
    PressTool("stop_operation");
    ASSERT_TRUE(WaitForLog(ProgramManager::kAutomaticEndedText, logStart));
    EXPECT_FALSE(ProgramManager::Instance().IsAutomaticRunning());
    automatic->GetMenu()->UpdateUI(m_frame);
    EXPECT_TRUE(automatic->IsEnabled());
}

// Taken off in the middle of programming, a board is a failure on the panel
// and in the log, and nothing after the failed operation runs on it.
TEST_F(AutomaticModeWindowTest, ABoardTakenOffWhileProgrammedIsRecordedAsFailed)
{
    wxMenuItem* automatic = AutomaticMenuItem();
    ASSERT_NE(automatic, nullptr);
    m_bench.box->RemoveTarget();
    // The bus at USB pace, so programming lasts long enough to be cut short.
    m_bench.box->SetReportDelay(1ms);
    const size_t recordStart = TraceRecords().size();
    ChooseAutomatic(*automatic);
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoVerdict", "WAITING"));

    m_bench.box->PlaceTarget();
    ASSERT_TRUE(RunEventLoopUntil([&] { return m_bench.box->InProgramMode(); }, 30s));
    m_bench.box->RemoveTarget();
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoFailed", "Failed: 1"));
    EXPECT_EQ(LabelOf("m_staticTextAutoPassed"), "Passed: 0");
    EXPECT_EQ(LabelOf("m_staticTextAutoVerdict"), "FAIL");
    EXPECT_EQ(OperationsSince(recordStart), std::vector<std::string>{"program failed"});
    m_bench.box->SetReportDelay(0ms);
}

} // namespace
