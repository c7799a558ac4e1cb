// The Data page's Read and Write buttons through the real page and buttons,
// against the virtual box: which table each page reads or writes, the line
// it logs first, the NVR area a read starts at, and the table's own rows
// (edited cells included) as what a write sends.

#include "DialogDriver.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "HexText.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "RowGridTable.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>

namespace {

using namespace std::chrono_literals;

wxString LogText()
{
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 20s);
}

// A click on the page's tab.
void ShowDataPage(int page)
{
    auto* pages = FindControl<wxNotebook>("m_notebookData");
    ASSERT_NE(pages, nullptr);
    pages->SetSelection(static_cast<size_t>(page));
    ASSERT_EQ(pages->GetSelection(), page);
}

void ChooseNvrArea(int index)
{
    auto* areas = FindControl<wxChoice>("m_choiceEeprom");
    ASSERT_NE(areas, nullptr);
    ASSERT_LT(index, static_cast<int>(areas->GetCount()));
    areas->SetSelection(index);
    wxCommandEvent choose(wxEVT_CHOICE, areas->GetId());
    choose.SetEventObject(areas);
    choose.SetInt(index);
    choose.SetString(areas->GetString(index));
    areas->GetEventHandler()->ProcessEvent(choose);
}

// Types `text` into a cell through the grid's own editor and commits it.
void TypeIntoCell(wxGrid& grid, int row, int col, const wxString& text)
{
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    ASSERT_TRUE(grid.IsCellEditControlShown());
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* entry = dynamic_cast<wxTextEntry*>(editor->GetControl());
    editor->DecRef();
    ASSERT_NE(entry, nullptr);
    entry->SetValue(text);
    static_cast<void>(grid.DisableCellEditControl());
}

class DataPageButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_saved = m_frame->Manager().Config();
    }
    void TearDown() override
    {
        GuiTestEnvironment::s_bench.box->Plug();
        if (MainFrame* frame = MainFrame::Instance()) {
            RunEventLoopUntil([&] { return !frame->Manager().IsPulseRunning(); }, 20s);
            frame->Manager().Config() = m_saved;
        }
    }
    // Clicks the page's Read or Write button and waits for the engine's line.
    void Click(const char* button, const wxString& firstLine, const wxString& outcome)
    {
        const size_t from = LogText().size();
        ClickButton(*m_frame, button);
        const size_t logged = LogText().find(firstLine, from);
        EXPECT_NE(logged, wxString::npos) << "written as the button is pressed";
        ASSERT_TRUE(WaitForLog(outcome, from)) << LogText().Mid(from);
        EXPECT_LT(logged, LogText().find(outcome, from));
    }

    MainFrame* m_frame = nullptr;
    ProgramConfigRecord m_saved;
};

TEST_F(DataPageButtonsTest, EachPageReadsAndWritesItsOwnMemoryUnit)
{
    struct Case {
        int page;
        const char* button;
        const char* firstLine;
        int unit;
        const char* outcome;
    };
    // Each table is read before it is written back, so every write has rows.
    const Case cases[] = {
        {0, "m_buttonRead", "Read flash...", MemoryUnit::Flash, "Flash: Successful to read flash."},
        {0, "m_buttonWrite", "Write flash...", MemoryUnit::Flash,
         "Flash: Successful to Write flash."},
        {1, "m_buttonRead", "Read EEPROM...", MemoryUnit::Eeprom, "Successful to read nvr."},
        {1, "m_buttonWrite", "Write EEPROM...", MemoryUnit::Eeprom, "Successful to Write nvr."},
        {2, "m_buttonRead", "Read options...", MemoryUnit::Options,
         "Options: Successful to read options."},
        {2, "m_buttonWrite", "Write options...", MemoryUnit::Options,
         "Options: Successful to Write options."},
    };
    ProgramManager& manager = m_frame->Manager();
    // The Settings page's selection is not what these buttons look at.
    ProgramConfigRecord& job = manager.Config();
    job.MemorySelectFlash = job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        ShowDataPage(c.page);
        Click(c.button, c.firstLine, c.outcome);
        EXPECT_EQ(manager.SelectedMemoryUnit(), c.unit);
    }
}

// The address the EEPROM grid's row shows.
uint32_t ShownAddress(int row)
{
    auto* grid = FindControl<wxGrid>("m_gridEeprom");
    uint32_t address = 0;
    if (grid)
        static_cast<void>(ParseHexText(ToRecordText(grid->GetRowLabelValue(row)), address));
    return address;
}

std::vector<uint8_t> NvrOnChip(uint32_t address, size_t length)
{
    return GuiTestEnvironment::s_bench.box->Chip().Read(ChipArea::Eeprom, address, length);
}

TEST_F(DataPageButtonsTest, NvrWriteGoesToTheAreaTheGridShows)
{
    ProgramManager& manager = m_frame->Manager();
    ShowDataPage(1);
    auto* areas = FindControl<wxChoice>("m_choiceEeprom");
    ASSERT_NE(areas, nullptr);
    ASSERT_GE(areas->GetCount(), 2u) << "the connected target's NVR areas";
    const int last = static_cast<int>(areas->GetCount()) - 1;
    ChooseNvrArea(0);
    const uint32_t first = ShownAddress(0);
    ChooseNvrArea(last);
    const uint32_t other = ShownAddress(0);
    ASSERT_NE(first, other);
    GuiTestEnvironment::s_bench.box->ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Eeprom, first, std::vector<uint8_t>(16, 0xFF));
        chip.Load(ChipArea::Eeprom, other, std::vector<uint8_t>(16, 0x5A));
    });
    Click("m_buttonRead", "Read EEPROM...", "Successful to read nvr.");
    EXPECT_EQ(manager.SelectedNvrAreaName(), areas->GetString(last));

    // The table read from the last area, relabelled to the first: the grid
    // shows the first area's addresses, and the write goes there.
    ChooseNvrArea(0);
    EXPECT_EQ(ShownAddress(0), first);
    Click("m_buttonWrite", "Write EEPROM...", "Successful to Write nvr.");
    EXPECT_EQ(manager.SelectedNvrAreaName(), areas->GetString(0));
    EXPECT_EQ(NvrOnChip(first, 16), std::vector<uint8_t>(16, 0x5A));
    EXPECT_EQ(NvrOnChip(other, 16), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(DataPageButtonsTest, ATableThatWasNeverReadIsWrittenToTheChosenAreaOrRefusedWithoutOne)
{
    ProgramManager& manager = m_frame->Manager();
    ShowDataPage(1);
    auto* areas = FindControl<wxChoice>("m_choiceEeprom");
    ASSERT_NE(areas, nullptr);
    ASSERT_GE(areas->GetCount(), 2u);
    const int last = static_cast<int>(areas->GetCount()) - 1;
    // No Read in this session: the engine has no area of its own.
    manager.SetSelectedNvrAreaName(wxString());
    // A loaded table: one row at address 0 (labelled with the Flash start).
    std::vector<ShapeData> loaded(1);
    loaded[0].address = "0x00000000";
    for (int i = 0; i < 16; ++i)
        loaded[0].bytes.push_back(ByteText(wxString::Format("%02X", 0xC0 + i).ToStdString()));
    manager.Config().ProgramEEPROMData = loaded;
    m_frame->ShowEepromData(manager.Config().ProgramEEPROMData);
    ChooseNvrArea(last);
    const uint32_t area = ShownAddress(0);
    GuiTestEnvironment::s_bench.box->ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Eeprom, area, std::vector<uint8_t>(16, 0xFF));
    });
    Click("m_buttonWrite", "Write EEPROM...", "Successful to Write nvr.");
    std::vector<uint8_t> expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(static_cast<uint8_t>(0xC0 + i));
    EXPECT_EQ(NvrOnChip(area, 16), expected);

    // No area shown in the list: refused by name, nothing written.
    m_frame->ShowEepromData(manager.Config().ProgramEEPROMData);
    areas->SetSelection(wxNOT_FOUND);
    Click("m_buttonWrite", "Write EEPROM...", "No NVR area is chosen to write.");
    EXPECT_NE(LogText().find("EEProm: No NVR area is chosen to write."), wxString::npos);
    EXPECT_EQ(NvrOnChip(area, 16), expected);
}

TEST_F(DataPageButtonsTest, WriteSendsTheTableAsShownWithTheEditedCell)
{
    ProgramManager& manager = m_frame->Manager();
    ShowDataPage(1);
    ChooseNvrArea(0);
    Click("m_buttonRead", "Read EEPROM...", "Successful to read nvr.");
    auto* grid = FindControl<wxGrid>("m_gridEeprom");
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->GetNumberRows(), 0);
    const wxString before = grid->GetCellValue(0, 2);
    const wxString typed = before == "3C" ? "C3" : "3C";
    TypeIntoCell(*grid, 0, 2, typed);
    ASSERT_EQ(grid->GetCellValue(0, 2), typed);

    // What the engine asks the window for is what the grid shows.
    const std::optional<SharedRows> shown =
        m_frame->TableRowsForWrite(IEngineWindow::DataView::Eeprom);
    ASSERT_TRUE(shown.has_value());
    auto* table = dynamic_cast<RowGridTable*>(grid->GetTable());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(shown->Pointer(), table->GetRows().Pointer()) << "shared, not copied";
    EXPECT_EQ((*shown)[0].bytes.at(2), ByteText(ToRecordText(typed)));
    EXPECT_FALSE(m_frame->TableRowsForWrite(IEngineWindow::DataView::Options).has_value());

    uint32_t address = 0;
    ASSERT_TRUE(ParseHexText(std::string_view((*shown)[0].address), address));
    Click("m_buttonWrite", "Write EEPROM...", "Successful to Write nvr.");
    const std::vector<uint8_t> chip =
        GuiTestEnvironment::s_bench.box->Chip().Read(ChipArea::Eeprom, address + 2, 1);
    ASSERT_EQ(chip.size(), 1u);
    EXPECT_EQ(wxString::Format("%02X", chip[0]), typed);
    EXPECT_EQ(manager.SelectedMemoryUnit(), MemoryUnit::Eeprom);
}

TEST_F(DataPageButtonsTest, ReadOfOptionsWithNoBoxLogsItsLineBeforeTheFailure)
{
    GuiTestEnvironment::s_bench.box->Unplug();
    ShowDataPage(2);
    Click("m_buttonRead", "Read options...", "The target disconnected.");
    GuiTestEnvironment::s_bench.box->Plug();
}

} // namespace
