// Automatic mode through the real window against the virtual box: the Tool
// menu's Automatic item, boards placed and taken off, the verdict and the
// counters beside the log, and Stop. With VELK_SCREENSHOT_DIR set, the
// window is pictured after the second board passed.

#include "CatalogueChipLayout.h"
#include "CommandDriver.h"
#include "DeviceSetup.h"
#include "GuiTestEnvironment.h"
#include "ProgramManager.h"
#include "ToolIds.h"
#include "rows/RowList.h"

#include <wx/app.h>
#include <wx/stattext.h>

#include <cstdlib>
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

void Screenshot(const char* step)
{
    const char* folder = std::getenv("VELK_SCREENSHOT_DIR");
    if (!folder)
        return;
    const std::string command =
        std::string("import -window root '") + folder + "/" + step + ".png' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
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
    const size_t logStart = LogText().length();
    wxCommandEvent choose(wxEVT_MENU, automatic->GetId());
    choose.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(choose);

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

    m_bench.box->RemoveTarget();
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoVerdict", "WAITING"));
    m_bench.box->PlaceTarget();
    ASSERT_TRUE(WaitForLabel("m_staticTextAutoPassed", "Passed: 2"));
    EXPECT_EQ(LabelOf("m_staticTextAutoVerdict"), "PASS");
    EXPECT_EQ(LabelOf("m_staticTextAutoFailed"), "Failed: 0");
    EXPECT_NE(LogText().find(ProgramManager::kBoardPassedText, logStart), wxString::npos);
    m_frame->Raise();
    RunEventLoopFor(300ms);
    Screenshot("automatic-mode");

    // Stop, waiting for a board, ends automatic mode at once.
    PressTool("stop_operation");
    ASSERT_TRUE(WaitForLog(ProgramManager::kAutomaticEndedText, logStart));
    EXPECT_FALSE(ProgramManager::Instance().IsAutomaticRunning());
    automatic->GetMenu()->UpdateUI(m_frame);
    EXPECT_TRUE(automatic->IsEnabled());
}

} // namespace
