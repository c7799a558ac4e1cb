// The memory compare dialog through its real grids: the file chosen with
// "...", the rows each grid shows, the colour each cell is painted with (read
// from the grid's attributes as the grid asks for them), re-basing onto rows
// read from the target, and the two grids scrolling together.

#include "CompareLabelRenderer.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "LanguageDriver.h"
#include "LanguageManager.h"
#include "MemoryCompareDialog.h"
#include "ProgramManager.h"
#include "ScratchFolder.h"
#include "TextLayoutCache.h"
#include "WindowSnapshot.h"
#include "rows/ImageFormats.h"
#include "rows/RowList.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/persist.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The low 16 bits are zero, so address - kFlashStart is also the 16-bit offset a HEX record
// carries. The upper half, 0x0800, is the segment that HexImage() and ImageDifferingAt() write
// into their address record; the three have to change together.
constexpr uint32_t kFlashStart = 0x08000000;

wxString U(const char* utf8)
{
    // Reading the literal as UTF-8 keeps the Chinese texts right whatever the locale's own
    // encoding is.
    return wxString::FromUTF8(utf8);
}

// Rows of 16 bytes from `address`, byte i of the whole holding `first + i`.
SharedRows Rows(uint32_t address, size_t rows, uint8_t first = 0)
{
    RowListBuilder builder;
    for (size_t row = 0; row < rows; ++row) {
        uint8_t bytes[16];
        // The sum is cut to a byte, so the content repeats every 16 rows: with first = 0, row 150
        // starts with 2400 mod 256 = 0x60. The binary images below count with the same wrap, and
        // so agree with these rows at any length.
        for (size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>(first + row * 16 + i);
        builder.AddRow(address + static_cast<uint32_t>(row * 16), bytes, 16);
    }
    return builder.Build();
}

// One Intel HEX data record (offset within the 64 KiB segment).
std::string HexRecord(uint16_t offset, uint8_t type, const std::vector<uint8_t>& data)
{
    // The header order is fixed by the format: data length, offset high byte, offset low byte,
    // type. The length has one byte, so `data` can hold at most 255 bytes.
    std::vector<uint8_t> record = {static_cast<uint8_t>(data.size()),
                                   static_cast<uint8_t>(offset >> 8),
                                   static_cast<uint8_t>(offset & 0xFF), type};
    record.insert(record.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t byte : record)
        sum = static_cast<uint8_t>(sum + byte);
    // The checksum is the negated sum, which makes all the bytes of a correct record add up to 0
    // modulo 256. The end record 00 00 00 01 sums to 01 and so gets FF, giving ":00000001FF".
    record.push_back(static_cast<uint8_t>(-sum));
    std::string text = ":";
    for (uint8_t byte : record)
        text += wxString::Format("%02X", byte).ToStdString();
    return text + "\n";
}

// An image of records at addresses in the 0x0800xxxx segment: each record
// holds `length` bytes counting up from `first`.
struct Record {
    uint32_t address;
    size_t length;
    uint8_t first;
};
std::string HexImage(const std::vector<Record>& records)
{
    // Type 4 sets the upper 16 bits of the address for the data records after it, so it has to
    // come first. The bytes 08 00 are fixed here, which ties the image to one segment.
    std::string text = HexRecord(0, 4, {0x08, 0x00});
    for (const Record& record : records) {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < record.length; ++i)
            data.push_back(static_cast<uint8_t>(record.first + i));
        // Only the low half of the address goes into the record; the high half comes from the
        // address record above. 0x08000010 is written as offset 0010.
        text += HexRecord(static_cast<uint16_t>(record.address & 0xFFFF), 0, data);
    }
    // Type 1 ends the image. An empty `records` still gives a well-formed file, the address record
    // followed by this one, which is how the empty image further down is made.
    return text + HexRecord(0, 1, {});
}

std::string CellTexts(wxGrid& grid, int row)
{
    // An empty cell becomes "--" so that a missing byte reads differently from a 00 byte and each
    // row keeps its 16 columns in the expected texts.
    std::string texts;
    for (int col = 0; col < 16; ++col)
        texts += (col ? " " : "") + (grid.GetCellValue(row, col).empty()
                                         ? std::string("--")
                                         : grid.GetCellValue(row, col).ToStdString());
    return texts;
}

// "r" red, "k" black, "." never compared, per cell of the row.
std::string Colours(wxGrid& grid, int row)
{
    std::string colours;
    for (int col = 0; col < 16; ++col) {
        // The colour alone cannot tell a cell found equal from one never compared, because the
        // grid's default text colour may be black too. A black cell therefore counts as "k" only
        // if the table holds an attribute for it; otherwise it is ".".
        const wxColour colour = grid.GetCellTextColour(row, col);
        if (colour == wxColour(255, 0, 0))
            colours += 'r';
        else if (colour == wxColour(0, 0, 0) &&
                 grid.GetTable()->GetAttr(row, col, wxGridCellAttr::Any))
            colours += 'k';
        else
            colours += '.';
    }
    return colours;
}

// The fixture holds one dialog at a time. The dialog's two callbacks capture the fixture and write
// into its members, so the dialog has to be gone before the fixture is. The order of use is
// Open(), then LoadFile() or Choose(), then reading the grids.
class CompareDialogTest : public ::testing::Test {
protected:
    // A dialog over the given engine rows whose "..." chooses `chosen`.
    MemoryCompareDialog* Open(const SharedRows& flash, const SharedRows& eeprom, bool readBack)
    {
        m_dialog = new MemoryCompareDialog(
            MainFrame::Instance(), flash, eeprom, readBack,
            [this](const FileChoice& choice) {
                // The request is kept for the checks, and the answer is whatever m_chosen holds at
                // the time of the click. No real file chooser opens.
                m_choices.push_back(choice);
                return m_chosen;
            },
            [this](const wxString& text) { m_refusals.push_back(text); });
        // Shown without a modal loop, so control comes back to the test. The short event loop run
        // lets the pending show, size and paint events be handled before the grids are read.
        m_dialog->Show();
        RunEventLoopFor(30ms);
        return m_dialog;
    }
    void LoadFile(const std::string& name, const std::string& content)
    {
        // The path has to be set before the click, since the chooser callback returns it while the
        // click is being handled.
        m_chosen = m_scratch.Write(name, content);
        ClickButton(*m_dialog, "m_buttonSelectLocalFile");
        RunEventLoopFor(30ms);
    }
    wxGrid& Local() { return *FindIn<wxGrid>(*m_dialog, "m_gridLocal"); }
    wxGrid& Memory() { return *FindIn<wxGrid>(*m_dialog, "m_gridMemory"); }
    void Choose(int index)
    {
        auto* choice = FindIn<wxChoice>(*m_dialog, "m_choiceMemory");
        // SetSelection() sends no event, so the choice event is built and sent by hand. This also
        // means that choosing the entry already selected still reaches the dialog's handler, which
        // Choose(0) uses to compare again.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->GetEventHandler()->ProcessEvent(event);
        RunEventLoopFor(30ms);
    }
    void TearDown() override
    {
        // Null when the test has already destroyed its dialog. Destroy() on a top-level window
        // only queues the deletion, so the event loop runs afterwards to let it happen while the
        // members used by the callbacks still exist.
        if (m_dialog)
            m_dialog->Destroy();
        RunEventLoopFor(10ms);
    }

    ScratchFolder m_scratch;
    // Null when no dialog is open. A test that destroys the dialog itself has to set this back to
    // null, or TearDown() would destroy it a second time.
    MemoryCompareDialog* m_dialog = nullptr;
    wxString m_chosen;
    std::vector<FileChoice> m_choices;
    std::vector<wxString> m_refusals;
};

TEST_F(CompareDialogTest, OpensFromTheViewMenuWithTheEnginesRowsAndTheLanguagesTexts)
{
    MainFrame* frame = MainFrame::Instance();
    ProgramManager& manager = frame->Manager();
    // The main frame and its configuration are shared with other tests, so the flash rows are put
    // back at the end.
    const SharedRows before = manager.Config().ProgramFlashData;
    manager.Config().ProgramFlashData = Rows(kFlashStart, 3);
    // Found by position, second item of the second menu, so the lookup does not depend on the menu
    // texts of the current language.
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(1)->FindItemByPosition(1);
    for (bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        ChooseLanguage(chinese ? 0 : 1);
        int shown = 0;
        {
            // The script has to be in place before the menu event is sent: the command opens the
            // dialog modally, and the checks can only run while it is up.
            ModalScript script([&](wxDialog& dialog) {
                ++shown;
                EXPECT_EQ(dialog.GetName(), "MemoryCompareDialogBase");
                EXPECT_NE(wxPersistenceManager::Get().Find(&dialog), nullptr);
                EXPECT_EQ(dialog.GetTitle(), chinese ? U("存储器比较") : "Memory Compare");
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextLocalFile")->GetLabel(),
                          chinese ? U("本地文件") : "Local File");
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextMemoryData")->GetLabel(),
                          chinese ? U("存储器数据") : "Memory Data");
                auto* choice = FindIn<wxChoice>(dialog, "m_choiceMemory");
                EXPECT_EQ(choice->GetStringSelection(), "Flash");
                EXPECT_EQ(choice->GetCount(), 2u);
                wxGrid* local = FindIn<wxGrid>(dialog, "m_gridLocal");
                wxGrid* memory = FindIn<wxGrid>(dialog, "m_gridMemory");
                EXPECT_EQ(local->GetNumberRows(), 1);
                EXPECT_EQ(local->GetRowLabelValue(0), "0x000000000");
                EXPECT_EQ(memory->GetNumberRows(), 3);
                EXPECT_EQ(memory->GetRowLabelValue(2), "0x08000020");
                // Row 2, column 15 is byte 2 * 16 + 15 = 47, which is 2F.
                EXPECT_EQ(memory->GetCellValue(2, 15), "2F");
                for (wxGrid* grid : {local, memory}) {
                    EXPECT_EQ(grid->GetNumberCols(), 16);
                    EXPECT_EQ(grid->GetColLabelValue(0), " 0");
                    EXPECT_EQ(grid->GetColLabelValue(15), " F");
                    EXPECT_EQ(grid->GetColSize(7), grid->GetColSize(0));
                    EXPECT_GT(grid->GetColSize(7), grid->GetTextExtent("FF").x)
                        << "a byte fits its cell";
                }
            });
            wxCommandEvent event(wxEVT_MENU, item->GetId());
            event.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(event);
        }
        // The checks above sit in a callback, so a menu command that opened nothing would pass
        // without a single one of them having run. The count rules that out, and a second dialog
        // as well.
        EXPECT_EQ(shown, 1);
    }
    ChooseLanguage(1);
    manager.Config().ProgramFlashData = before;
}

TEST_F(CompareDialogTest, FileChoiceLoadsTheLocalGridAndComparesCellByCell)
{
    Open(Rows(kFlashStart, 2), Rows(0x08100000, 1, 0x80), false);
    EXPECT_EQ(Colours(Memory(), 0), "................") << "nothing compared on opening";
    // Row 0 equal but for its last byte; row 1 has only 8 bytes.
    LoadFile("image.hex", HexImage({{kFlashStart, 15, 0x00},
                                    {kFlashStart + 15, 1, 0x55},
                                    {kFlashStart + 16, 8, 0x10}}));
    ASSERT_EQ(m_choices.size(), 1u);
    EXPECT_EQ(m_choices[0].title, "Select Target File");
    EXPECT_EQ(m_choices[0].wildcard, ImageChooserFilter());
    EXPECT_EQ(FindIn<wxStaticText>(*m_dialog, "m_staticTextLocalPath")->GetLabel(), m_chosen);
    // Three file lines, three local rows: compared by row position, not address.
    ASSERT_EQ(Local().GetNumberRows(), 3);
    // The label is the record's own start address, not rounded down to a multiple of 16.
    EXPECT_EQ(Local().GetRowLabelValue(1), "0x0800000F");
    EXPECT_EQ(Colours(Memory(), 0), "kkkkkkkkkkkkkkkr") << "an empty cell differs from 0F";
    EXPECT_EQ(Colours(Local(), 1), "rrrrrrrrrrrrrrrr") << "one byte 55 against 10..1F";
    EXPECT_EQ(Colours(Local(), 2), "................") << "beyond the shorter grid";
    SaveWindowPicture(*m_dialog, "compare-file-choice");

    // EEPROM rows compare against the same file, row by row.
    Choose(1);
    EXPECT_EQ(Memory().GetRowLabelValue(0), "0x08100000");
    EXPECT_EQ(Memory().GetNumberRows(), 1);
    // The EEPROM row holds 80 to 8F, while the first file row holds 00 to 0E and an empty cell, so
    // no column agrees.
    EXPECT_EQ(Colours(Memory(), 0), "rrrrrrrrrrrrrrrr");
    // With one EEPROM row only local row 0 has a partner now. Row 1 is not visited again and stays
    // as the flash comparison left it; a new comparison does not first wipe the old colours.
    EXPECT_EQ(Colours(Local(), 1), "rrrrrrrrrrrrrrrr") << "kept from the earlier comparison";
}

TEST_F(CompareDialogTest, ChoosingBeforeAnyFileComparesAgainstTheOneEmptyRow)
{
    Open(Rows(kFlashStart, 2), Rows(0x08100000, 1), false);
    // Flash is already the selected entry, yet choosing it compares. The local grid still has the
    // single blank row it opened with, so all 16 cells of row 0 differ and memory row 1 has no
    // partner.
    Choose(0);
    EXPECT_EQ(Colours(Memory(), 0), "rrrrrrrrrrrrrrrr");
    EXPECT_EQ(Colours(Memory(), 1), "................");
    EXPECT_EQ(Colours(Local(), 0), "rrrrrrrrrrrrrrrr");
}

TEST_F(CompareDialogTest, ImageCases)
{
    struct Case {
        const char* what;
        // Picks how the file is laid out. When false, each record becomes a row of its own from
        // column 0, cut at 16 bytes. When true, the local grid takes the memory's rows and each
        // byte goes to the cell of its address: offset 24 is row 24 / 16 = 1, column 24 % 16 = 8.
        // Eight bytes from offset 28 would run to 35, so only the four up to 31 have a cell.
        bool readBack;
        std::vector<Record> records;
        // Local grid rows after the load, as "--"-separated texts.
        std::vector<std::string> rows;
        std::vector<std::string> memoryColours;
    };
    const std::string none = "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --";
    const Case cases[] = {
        {"a 32-byte record shows its first 16 bytes when not re-based",
         false,
         {{kFlashStart, 32, 0}},
         {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
         {"kkkkkkkkkkkkkkkk", "................"}},
        {"re-based, a 32-byte record fills two rows",
         true,
         {{kFlashStart, 32, 0}},
         {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
          "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"},
         {"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkk"}},
        {"re-based, a 48-byte record fills the two rows there are and nothing else",
         true,
         {{kFlashStart, 48, 0}},
         {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
          "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"},
         {"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkk"}},
        {"re-based, 4 bytes at the first address + 24 land in row 1, columns 8 to 11",
         true,
         {{kFlashStart + 24, 4, 0x18}},
         {none, "-- -- -- -- -- -- -- -- 18 19 1A 1B -- -- -- --"},
         {"rrrrrrrrrrrrrrrr", "rrrrrrrrkkkkrrrr"}},
        {"re-based, a line below the first row is left out",
         true,
         {{kFlashStart - 16, 16, 0}},
         {none, none},
         {"rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr"}},
        {"re-based, a record across the end of the last row keeps only what has a cell",
         true,
         {{kFlashStart + 28, 8, 0x1C}},
         {none, "-- -- -- -- -- -- -- -- -- -- -- -- 1C 1D 1E 1F"},
         {"rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrkkkk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new dialog, so no rows or colours carry over from the case before.
        // Open() overwrites m_dialog, which is why the old dialog is destroyed at the end of each
        // pass.
        Open(Rows(kFlashStart, 2), SharedRows(), c.readBack);
        LoadFile("case.hex", HexImage(c.records));
        ASSERT_EQ(Local().GetNumberRows(), static_cast<int>(c.rows.size()));
        for (size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(CellTexts(Local(), static_cast<int>(row)), c.rows[row]) << row;
            EXPECT_EQ(Colours(Memory(), static_cast<int>(row)), c.memoryColours[row]) << row;
        }
        if (c.readBack) {
            EXPECT_EQ(Local().GetRowLabelValue(1), "0x08000010") << "the device's rows";
        }
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
}

TEST_F(CompareDialogTest, EmptyImageClearsTheCellsAndKeepsTheRows)
{
    Open(Rows(kFlashStart, 3), SharedRows(), false);
    LoadFile("full.hex", HexImage({{kFlashStart, 16, 0}, {kFlashStart + 16, 16, 0x10}}));
    ASSERT_EQ(Local().GetNumberRows(), 2);
    // Well formed but without data, so it is accepted and not refused. The rows of the earlier
    // file stay with blank cells, and they still take part in the comparison: memory rows 0 and 1
    // turn red, and row 2 stays beyond the shorter grid.
    LoadFile("empty.hex", HexImage({}));
    EXPECT_TRUE(m_refusals.empty());
    ASSERT_EQ(Local().GetNumberRows(), 2);
    EXPECT_EQ(Local().GetRowLabelValue(1), "0x08000010");
    EXPECT_EQ(Local().GetCellValue(0, 0), "");
    EXPECT_EQ(Colours(Memory(), 1), "rrrrrrrrrrrrrrrr");
    EXPECT_EQ(Colours(Memory(), 2), "................");
}

TEST_F(CompareDialogTest, IncompleteImageIsRefusedWithTheReasonAndNothingIsCompared)
{
    Open(Rows(kFlashStart, 2), SharedRows(), false);
    LoadFile("good.hex", HexImage({{kFlashStart, 16, 0}}));
    ASSERT_EQ(Colours(Memory(), 0), "kkkkkkkkkkkkkkkk");
    // The second record's checksum is wrong: the first would load alone.
    std::string broken = HexImage({{kFlashStart, 16, 0x40}, {kFlashStart + 16, 16, 0x50}});
    // The first ':' at index 0 belongs to the address record, the next to the first data record
    // and the third to the second one, so two searches are needed to reach it.
    const size_t second = broken.find(':', broken.find(':', 1) + 1);
    const size_t end = broken.find('\n', second);
    // The character before the newline is the last checksum digit. Swapping 0 for 1, and any other
    // digit for 0, changes it in every case.
    broken[end - 1] = broken[end - 1] == '0' ? '1' : '0';
    LoadFile("broken.hex", broken);
    ASSERT_EQ(m_refusals.size(), 1u);
    EXPECT_NE(m_refusals[0].Find("broken.hex"), wxNOT_FOUND) << m_refusals[0];
    EXPECT_NE(m_refusals[0].Find("checksum"), wxNOT_FOUND) << m_refusals[0];
    // The broken file's first record starts with 40, so a partial load would show here as 40 in
    // place of 00.
    EXPECT_EQ(Local().GetCellValue(0, 0), "00") << "the last good file stays";
    EXPECT_EQ(Colours(Memory(), 0), "kkkkkkkkkkkkkkkk");
    EXPECT_EQ(m_dialog->GetResults().KeptCount(), 1u);
}

// The two grids of 65,536 rows each: the row a line scroll brings into view is
// worked out in 64 bits, and never past the other grid's last row.
TEST_F(CompareDialogTest, LineScrollingKeepsTheGridsInStepOverLargeImages)
{
    constexpr size_t kRows = 65536;
    Open(Rows(kFlashStart, kRows), SharedRows(), false);
    // One MiB does not fit the single 64 KiB segment the HEX helpers write, so a raw binary is
    // used. Its bytes count up and wrap as Rows() does.
    std::string image(kRows * 16, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i);
    LoadFile("large.bin", image);
    ASSERT_EQ(Local().GetNumberRows(), static_cast<int>(kRows));

    auto lineDown = [](wxGrid& grid) {
        // Sent to the grid's own handler as a click on the scroll bar's arrow would be. The event
        // loop then gives the other grid time to follow.
        wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
        event.SetEventObject(&grid);
        grid.GetEventHandler()->ProcessEvent(event);
        RunEventLoopFor(20ms);
    };
    lineDown(Memory());
    const int range = Memory().GetScrollRange(wxVERTICAL);
    ASSERT_GT(range, 0);
    // The range is in scroll units, not rows, so the target is given as a share of it; -1 leaves
    // the horizontal position alone. The jump only sets the starting place, and the line scroll
    // after it is what is being checked.
    Memory().Scroll(-1, range * 9 / 10);
    RunEventLoopFor(20ms);
    lineDown(Memory());
    int firstShown = 0;
    while (firstShown < static_cast<int>(kRows) && !Local().IsVisible(firstShown, 0, false))
        ++firstShown;
    // Nine tenths of the way down is about row 58,982. The limit of eight tenths, row 52,428,
    // leaves room for the height of the page and for rounding between units and rows.
    EXPECT_GT(firstShown, static_cast<int>(kRows) * 8 / 10) << "the local grid followed";

    // The local grid of one image row: scrolling far down the memory grid
    // brings the local grid's last row into view, not a row it lacks.
    LoadFile("short.hex", HexImage({{kFlashStart, 16, 0}}));
    ASSERT_EQ(Local().GetNumberRows(), 1);
    // The memory grid still has its 65,536 rows, so the range read earlier still holds and this is
    // close to its end.
    Memory().Scroll(-1, range - 1);
    RunEventLoopFor(20ms);
    lineDown(Memory());
    EXPECT_TRUE(Local().IsVisible(0, 0, false));
}

TEST_F(CompareDialogTest, OpensWithBothGridsWholeInsideTheScreen)
{
    // As at the first opening: no geometry kept from an earlier one.
    wxConfigBase* config = wxConfigBase::Get();
    // This has to come before Open(), because a saved size and position are restored while the
    // dialog is being set up. With a leftover group the checks would measure an earlier run's
    // window, not the default layout.
    config->DeleteGroup("/Persistent_Options/Window/MemoryCompareDialogBase");
    Open(Rows(kFlashStart, 64), SharedRows(), false);
    LoadFile("image.hex", HexImage({{kFlashStart, 16, 0}}));
    // The client area leaves out task bars and panels, so the dialog has to fit into what the user
    // can really see.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxRect dialog = m_dialog->GetScreenRect();
    EXPECT_TRUE(screen.Contains(dialog))
        << "dialog " << dialog.x << "," << dialog.y << " " << dialog.width << "x" << dialog.height;
    SaveWindowPicture(*m_dialog, "compare-opened");
    for (wxGrid* grid : {&Local(), &Memory()}) {
        SCOPED_TRACE(grid->GetName());
        // The last argument asks for the whole cell to be in view; a cell cut off at the edge does
        // not count.
        EXPECT_TRUE(grid->IsVisible(0, 0, true));
        EXPECT_TRUE(grid->IsVisible(0, 15, true)) << "the last column shows whole";
    }
    EXPECT_TRUE(Memory().IsVisible(15, 15, true))
        << "and rows enough to compare by eye; row height " << Memory().GetRowSize(0)
        << ", default " << Memory().GetDefaultRowSize() << ", grid height " << Memory().GetSize().y;
}

// A file of `rows` rows as Rows(kFlashStart, rows) holds, but for the bytes
// at the given (row, column) cells.
std::string ImageDifferingAt(size_t rows, const std::vector<std::pair<int, int>>& cells)
{
    std::string text = HexRecord(0, 4, {0x08, 0x00});
    for (size_t row = 0; row < rows; ++row) {
        std::vector<uint8_t> data;
        for (int col = 0; col < 16; ++col) {
            uint8_t byte = static_cast<uint8_t>(row * 16 + col);
            for (const auto& cell : cells) {
                // The complement differs from any byte it is made from: row 5, column 3 holds 0x53
                // and becomes 0xAC. A cell listed twice would be turned back to its old value, so
                // each may appear only once.
                if (cell.first == static_cast<int>(row) && cell.second == col)
                    byte = static_cast<uint8_t>(~byte);
            }
            data.push_back(byte);
        }
        // The offset has 16 bits and there is one address record, so the image can have at most
        // 4096 rows.
        text += HexRecord(static_cast<uint16_t>(row * 16), 0, data);
    }
    return text + HexRecord(0, 1, {});
}

TEST_F(CompareDialogTest, CountsTheDifferencesAndStepsBothGridsThroughThem)
{
    Open(Rows(kFlashStart, 400), SharedRows(), false);
    auto count = [&] {
        return FindIn<wxStaticText>(*m_dialog, "m_staticTextDifferenceCount")->GetLabel();
    };
    auto* next = FindIn<wxButton>(*m_dialog, "m_buttonNextDifference");
    auto* previous = FindIn<wxButton>(*m_dialog, "m_buttonPreviousDifference");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(count(), "--") << "nothing compared yet";
    EXPECT_EQ(FindIn<wxStaticText>(*m_dialog, "m_staticTextDifferences")->GetLabel(),
              "Differences:");
    EXPECT_EQ(next->GetLabel(), "Next Difference");
    EXPECT_EQ(previous->GetLabel(), "Previous Difference");
    EXPECT_FALSE(next->IsEnabled());

    // Listed in row order, the order in which the buttons walk. The rows lie far enough apart that
    // a step has to scroll both grids, and the columns include both edges.
    const std::vector<std::pair<int, int>> cells = {{5, 3}, {150, 0}, {380, 15}};
    LoadFile("three.hex", ImageDifferingAt(400, cells));
    EXPECT_EQ(count(), "3");
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_FALSE(previous->IsEnabled()) << "nothing before the start";

    struct Step {
        const char* what;
        const char* button;
        std::pair<int, int> cell;
        // Whether each button is expected to be enabled once the step is done: "next" goes off at
        // the last difference, "previous" at the first.
        bool nextAfter;
        bool previousAfter;
    };
    const Step steps[] = {
        {"first", "m_buttonNextDifference", cells[0], true, false},
        {"second", "m_buttonNextDifference", cells[1], true, true},
        {"last", "m_buttonNextDifference", cells[2], false, true},
        {"back to the second", "m_buttonPreviousDifference", cells[1], true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClickButton(*m_dialog, step.button);
        RunEventLoopFor(30ms);
        for (wxGrid* grid : {&Local(), &Memory()}) {
            SCOPED_TRACE(grid->GetName());
            EXPECT_EQ(grid->GetGridCursorRow(), step.cell.first);
            EXPECT_EQ(grid->GetGridCursorCol(), step.cell.second);
            EXPECT_TRUE(grid->IsVisible(step.cell.first, step.cell.second, true));
        }
        EXPECT_EQ(Colours(Memory(), step.cell.first)[step.cell.second], 'r');
        // The index comes from the element's address, so the loop variable has to stay a reference
        // into the array.
        SaveWindowPicture(*m_dialog, wxString::Format("compare-step-%d", int(&step - steps)));
        EXPECT_EQ(next->IsEnabled(), step.nextAfter);
        EXPECT_EQ(previous->IsEnabled(), step.previousAfter);
    }

    // A cell chosen by hand: the steps go on from there.
    Memory().SetGridCursor(200, 0);
    // The last step left the cursor on row 150, from where "previous" would lead to row 5. From
    // row 200 it leads to row 150, so the result shows that the search starts at the memory grid's
    // cursor and not at a remembered step.
    ClickButton(*m_dialog, "m_buttonPreviousDifference");
    EXPECT_EQ(Local().GetGridCursorRow(), cells[1].first);
}

TEST_F(CompareDialogTest, DifferenceTextsFollowTheLanguage)
{
    ChooseLanguage(0);
    Open(Rows(kFlashStart, 1), SharedRows(), false);
    // Open() builds the dialog directly and not through the menu command, so the language is
    // applied here by hand.
    LanguageManager::Instance().ApplyToCompareDialog(m_dialog);
    SaveWindowPicture(*m_dialog, "compare-chinese");
    EXPECT_EQ(FindIn<wxStaticText>(*m_dialog, "m_staticTextDifferences")->GetLabel(),
              U("差异字节数:"));
    EXPECT_EQ(FindIn<wxButton>(*m_dialog, "m_buttonNextDifference")->GetLabel(), U("下一处差异"));
    EXPECT_EQ(FindIn<wxButton>(*m_dialog, "m_buttonPreviousDifference")->GetLabel(),
              U("上一处差异"));
    // The language belongs to the whole program, and other tests compare with the English labels.
    ChooseLanguage(1);
}

TEST_F(CompareDialogTest, EscapeClosesTheDialog)
{
    Open(Rows(kFlashStart, 2), SharedRows(), false);
    ASSERT_TRUE(m_dialog->IsShown());
    Memory().SetFocus();
    // A char hook event goes to the focused window and then up through its parents, so one sent to
    // the grid reaches the dialog around it.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(&Memory());
    Memory().GetEventHandler()->ProcessEvent(escape);
    RunEventLoopFor(30ms);
    // Closing hides the dialog and sets its return code, but the object lives on. It can still be
    // asked here, and TearDown() destroys it.
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(m_dialog->GetReturnCode(), wxID_CANCEL);
}

} // namespace

// The red cells of the compared rows, in row and column order.
std::vector<std::pair<int, int>> RedCells(wxGrid& grid, int rows)
{
    // Filled row by row and left to right, the same order the difference buttons follow, so the
    // list can be compared directly with the cells they visit. `rows` must not exceed the rows of
    // the grid.
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < rows; ++row) {
        const std::string colours = Colours(grid, row);
        for (int col = 0; col < 16; ++col) {
            if (colours[col] == 'r')
                cells.push_back({row, col});
        }
    }
    return cells;
}

// A binary image of `rows` rows counting up as Rows() does, with bytes
// changed (offset, value) and `shortBy` bytes missing at its end.
std::string CountingBinary(size_t rows, const std::vector<std::pair<size_t, uint8_t>>& changed,
                           size_t shortBy)
{
    // `shortBy` may not exceed rows * 16, or the unsigned length would wrap. 300 rows less 3 bytes
    // are 4797; the last row starts at 4784 and holds 13 bytes, so its columns 13 to 15 are blank.
    std::string bytes(rows * 16 - shortBy, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    // The offsets are not checked, so each has to lie within the shortened length.
    for (const auto& [offset, value] : changed)
        bytes[offset] = static_cast<char>(value);
    return bytes;
}

TEST_F(CompareDialogTest, CountAndStepsAgreeWithTheRedCells)
{
    struct Typed {
        int row;
        int col;
        const char* text;
    };
    struct Case {
        const char* what;
        // The memory's rows, and the file chosen.
        size_t rows;
        std::string file;
        std::string content;
        // Typed into the local grid after the load, then compared again.
        std::vector<Typed> typed;
        // Must be in row and column order and must not be empty, since the walk back starts from
        // the last cell visited.
        std::vector<std::pair<int, int>> red;
    };
    // The short-row file lacks columns 8 to 15 of row 1, and its third record counts from 21 where
    // the memory has 20, so all of row 2 is one off: 8 + 16 = 24 cells. Of the typed texts only
    // "zz" differs; "2F" and "10" are what the memory already shows there. In the long binary,
    // offset 150 * 16 + 7 holds 67 in the memory and 00 in the file.
    const Case cases[] = {
        {"a short row differs past its end",
         3,
         "rows.hex",
         HexImage(
             {{kFlashStart, 16, 0x00}, {kFlashStart + 16, 8, 0x10}, {kFlashStart + 32, 16, 0x21}}),
         {},
         {{1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15},
          {2, 0}, {2, 1}, {2, 2},  {2, 3},  {2, 4},  {2, 5},  {2, 6},  {2, 7},
          {2, 8}, {2, 9}, {2, 10}, {2, 11}, {2, 12}, {2, 13}, {2, 14}, {2, 15}}},
        {"typed texts are compared as texts",
         3,
         "rows.hex",
         HexImage(
             {{kFlashStart, 16, 0x00}, {kFlashStart + 16, 16, 0x10}, {kFlashStart + 32, 16, 0x20}}),
         {{0, 3, "zz"}, {2, 15, "2F"}, {1, 0, "10"}},
         {{0, 3}}},
        {"single bytes differ among long runs of rows that agree",
         300,
         "rows.bin",
         CountingBinary(300, {{0, 0xF0}, {150 * 16 + 7, 0x00}}, 3),
         {},
         {{0, 0}, {150, 7}, {299, 13}, {299, 14}, {299, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Rows(kFlashStart, c.rows), SharedRows(), false);
        LoadFile(c.file, c.content);
        for (const Typed& typed : c.typed)
            Local().SetCellValue(typed.row, typed.col, typed.text);
        // Typing into the grid does not compare by itself; choosing Flash again makes the count
        // and colours take in the new texts.
        if (!c.typed.empty())
            Choose(0);
        EXPECT_EQ(RedCells(Memory(), int(c.rows)), c.red);
        SaveWindowPicture(*m_dialog, wxString::Format("compare-red-%d", int(&c - cases)));
        EXPECT_EQ(FindIn<wxStaticText>(*m_dialog, "m_staticTextDifferenceCount")->GetLabel(),
                  wxString::Format("%zu", c.red.size()));

        std::vector<std::pair<int, int>> forward;
        // One click per expected cell. The first click after a comparison may land on the starting
        // cell itself: in the binary case the first difference is at row 0, column 0, and it must
        // not be skipped.
        for (size_t step = 0; step < c.red.size(); ++step) {
            ClickButton(*m_dialog, "m_buttonNextDifference");
            forward.push_back({Memory().GetGridCursorRow(), Memory().GetGridCursorCol()});
        }
        EXPECT_EQ(forward, c.red);
        EXPECT_FALSE(FindIn<wxButton>(*m_dialog, "m_buttonNextDifference")->IsEnabled());
        // The walk back starts where the forward one ended, so one click fewer is needed. Each
        // cell is put in at the front, which brings the list back into forward order.
        std::vector<std::pair<int, int>> backward = {forward.back()};
        for (size_t step = 1; step < c.red.size(); ++step) {
            ClickButton(*m_dialog, "m_buttonPreviousDifference");
            backward.insert(backward.begin(),
                            {Memory().GetGridCursorRow(), Memory().GetGridCursorCol()});
        }
        EXPECT_EQ(backward, c.red);
        EXPECT_FALSE(FindIn<wxButton>(*m_dialog, "m_buttonPreviousDifference")->IsEnabled());
        m_dialog->Destroy();
        m_dialog = nullptr;
        // Lets the queued deletion run before the next case opens its dialog.
        RunEventLoopFor(10ms);
    }
}

// The grids draw their byte texts and labels from layouts kept between
// paints; what they draw must be, pixel for pixel, what the graphics
// context's own DrawText draws, in any font, colour and scale, and also once
// a context of another scale has drawn from the same layouts.
TEST(CompareTextDrawingTest, KeptLayoutsDrawWhatTheContextDraws)
{
    const wxFont plain = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont bold = plain.Bold();
    const wxFont underlined = plain.Underlined();
    struct Case {
        const char* what;
        wxString text;
        wxFont font;
        wxColour colour;
        double scale;
    };
    // The order matters, since one cache serves all the cases. "A5" in the plain font is drawn at
    // scale 1, then 2, then 1 again, so a layout left tied to the scale of an earlier context
    // would show up as different pixels.
    const std::vector<Case> cases = {
        {"a byte in red", "A5", plain, wxColour(255, 0, 0), 1},
        {"a byte in black", "0F", plain, wxColour(0, 0, 0), 1},
        {"a label in bold", "0x08000000", bold, wxColour(0, 0, 0), 1},
        {"a byte scaled", "A5", plain, wxColour(255, 0, 0), 2},
        {"the byte unscaled again", "A5", plain, wxColour(255, 0, 0), 1},
        {"an underlined font", "7E", underlined, wxColour(0, 0, 255), 1},
    };
    TextLayoutCache cache(2);
    const auto draw = [](const Case& c, const std::function<void(wxGraphicsContext&)>& text) {
        wxBitmap bitmap(160, 60, 24);
        {
            // The block ends before the bitmap is read: the graphics context goes first and
            // finishes its drawing, then the DC lets go of the bitmap. Converting earlier could
            // miss pixels not yet written.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(dc));
            context->Scale(c.scale, c.scale);
            text(*context);
        }
        return bitmap.ConvertToImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxImage own = draw(c, [&](wxGraphicsContext& context) {
            context.SetFont(c.font, c.colour);
            context.DrawText(c.text, 7, 5);
            // The labels are centred by the size measured from the layout.
            double width = 0;
            double height = 0;
            // Measured with the font set on the context above. The extents are fractional while
            // the cache gives whole pixels, so they are rounded before being compared.
            context.GetTextExtent(c.text, &width, &height);
            wxSize measured;
            EXPECT_TRUE(cache.Measure(context, c.font, c.text, measured));
            EXPECT_EQ(measured, wxSize(wxRound(width), wxRound(height)));
        });
        // Twice: the second draws from the layout the first made.
        for (int time = 0; time < 2; ++time) {
            const wxImage kept = draw(c, [&](wxGraphicsContext& context) {
                EXPECT_TRUE(cache.Draw(context, c.font, c.colour, c.text, 7, 5));
            });
            // Must hold before the bytes are compared, because the length given to memcmp is taken
            // from `own` alone. An image has three bytes per pixel.
            ASSERT_EQ(kept.GetSize(), own.GetSize());
            EXPECT_EQ(0, std::memcmp(kept.GetData(), own.GetData(),
                                     size_t(own.GetWidth()) * size_t(own.GetHeight()) * 3))
                << "time " << time;
        }
        // Something was drawn at all.
        const unsigned char* data = own.GetData();
        const size_t size = size_t(own.GetWidth()) * size_t(own.GetHeight()) * 3;
        // On a white ground any channel below 255 is ink. Without this, two blank images would
        // pass as equal.
        EXPECT_TRUE(std::any_of(data, data + size, [](unsigned char v) { return v != 255; }));
    }
}

// A label's border drawn by `renderer` over the label colour, as the grid
// clears its label windows in, and the rectangle it leaves for the text.
template <class Renderer>
std::pair<wxImage, wxRect> DrawnBorder(const Renderer& renderer, const wxGrid& grid, wxRect rect)
{
    wxBitmap bitmap(120, 50, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(grid.GetLabelBackgroundColour()));
        dc.Clear();
        // DrawBorder() takes the rectangle by reference and shrinks it to what is left inside the
        // border. `rect` is a copy, so the caller's stays as it was and the shrunken one is
        // returned with the picture.
        renderer.DrawBorder(grid, dc, rect);
    }
    return {bitmap.ConvertToImage(), rect};
}

// The labels' borders must be the grid's own, line for line, with the grid's
// own border or without one, and when a label is drawn again as kept.
TEST(CompareTextDrawingTest, LabelBordersAreTheGridsOwn)
{
    // An ordinary label away from the corner, one touching the bitmap's edges, and one of a single
    // pixel, where the border leaves no room for text. All lie within the 120 x 50 bitmap.
    const wxRect rects[] = {{3, 4, 90, 25}, {0, 0, 30, 20}, {10, 10, 1, 1}};
    for (const long border : {long(wxBORDER_NONE), long(wxBORDER_SIMPLE), long(wxBORDER_SUNKEN)}) {
        SCOPED_TRACE(border);
        auto* grid =
            new wxGrid(MainFrame::Instance(), wxID_ANY, wxDefaultPosition, wxDefaultSize, border);
        for (const wxRect& rect : rects) {
            SCOPED_TRACE(wxString::Format("%d,%d %dx%d", rect.x, rect.y, rect.width, rect.height)
                             .ToStdString());
            const auto ownRows = DrawnBorder(wxGridRowHeaderRendererDefault(), *grid, rect);
            const auto ownColumns = DrawnBorder(wxGridColumnHeaderRendererDefault(), *grid, rect);
            // Each pass makes new renderer objects, so the second one can only reuse what is kept
            // outside them.
            for (int time = 0; time < 2; ++time) {
                const auto rows = DrawnBorder(
                    CompareLabelRenderer<wxGridRowHeaderRendererDefault>(), *grid, rect);
                const auto columns = DrawnBorder(
                    CompareLabelRenderer<wxGridColumnHeaderRendererDefault>(), *grid, rect);
                for (const auto& [ours, own] :
                     {std::pair(rows, ownRows), std::pair(columns, ownColumns)}) {
                    // The remaining rectangle has to match as well as the pixels; otherwise the
                    // label text would sit in a different place inside an identical border.
                    EXPECT_EQ(ours.second, own.second);
                    EXPECT_EQ(0,
                              std::memcmp(ours.first.GetData(), own.first.GetData(), 120 * 50 * 3))
                        << "time " << time;
                }
            }
        }
        grid->Destroy();
    }
}
