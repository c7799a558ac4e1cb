// What the main window shows after reading the chip back, against the
// virtual box. The Data page's Read buttons come with the Data page; until
// then the read is started as they will start it, through the engine.

#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/propgrid/manager.h>
#include <wx/stc/stc.h>

namespace {

using namespace std::chrono_literals;

// Gives an empty text when the control is not found, so a wait on it fails at its time limit
// instead of crashing.
wxString LogText()
{
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

// Searches from index `from` only, so a line logged by an earlier read is not taken for this one.
// The length of the log must therefore be taken before the read starts.
bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 20s);
}

TEST(ReadBackWindowTest, OptionsReadFromTheChipShowInTheOptionTable)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    VirtualProgrammerBox& box = *GuiTestEnvironment::s_bench.box;
    // BROWNOUT at 2.7 V (value 2) and WATCHDOG 0x5A on the chip.
    box.ModifyChip([](VirtualChip& chip) {
        // The bytes lie next to each other: 0x02 at 0x08180003 and 0x5A at 0x08180004.
        chip.Load(ChipArea::Options, 0x08180003, {0x02, 0x5A});
    });
    ProgramManager& manager = frame->Manager();
    // StartReadMemUnit takes no argument; the unit selected here decides what it reads, so the
    // selection has to come first.
    manager.SetSelectedMemoryUnit(MemoryUnit::Options);
    const size_t from = LogText().size();
    manager.StartReadMemUnit();
    ASSERT_TRUE(WaitForLog("Options: Successful to read options.", from)) << LogText();

    auto* table = FindControl<wxPropertyGridManager>("m_propertyGridOptions");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetProperty("BROWNOUT"), nullptr);
    ASSERT_NE(table->GetProperty("WATCHDOG"), nullptr);
    // The option table shows the raw value 2 as its choice text, while WATCHDOG appears as the
    // hexadecimal byte itself.
    EXPECT_EQ(table->GetProperty("BROWNOUT")->GetValueAsString(), "2.7 V");
    EXPECT_EQ(table->GetProperty("WATCHDOG")->GetValueAsString(), "0x5A");
}

TEST(ReadBackWindowTest, FlashReadFromTheChipShowsInTheFlashGrid)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    VirtualProgrammerBox& box = *GuiTestEnvironment::s_bench.box;
    box.ModifyChip([](VirtualChip& chip) {
        chip.Load(ChipArea::Flash, 0x08000000, {0xDE, 0xAD, 0xBE, 0xEF});
    });
    ProgramManager& manager = frame->Manager();
    manager.SetSelectedMemoryUnit(MemoryUnit::Flash);
    const size_t from = LogText().size();
    manager.StartReadMemUnit();
    ASSERT_TRUE(WaitForLog("Flash: Successful to read flash.", from)) << LogText();
    // Waited for separately, since it is a line of its own besides the success line.
    EXPECT_TRUE(WaitForLog("Flash CRCCheck: 0x", from)) << "the table logs its checksum";

    auto* grid = FindControl<wxGrid>("m_gridFlash");
    ASSERT_NE(grid, nullptr);
    // 32 KiB at 16 bytes a row make 2048 rows, which is also why row 1 is labelled 0x08000010.
    // Columns 0 and 3 of row 0 hold the first and the last of the four bytes loaded.
    EXPECT_EQ(grid->GetNumberRows(), 32 * 1024 / 16);
    EXPECT_EQ(grid->GetCellValue(0, 0), "DE");
    EXPECT_EQ(grid->GetCellValue(0, 3), "EF");
    EXPECT_EQ(grid->GetRowLabelValue(1), "0x08000010");
    EXPECT_TRUE(manager.FlashReadBack());
}

} // namespace
