// The Data page's Flash and EEPROM tables through the real grids: row labels,
// cells, the checksum line, and the NVR area choice.

#include "Crc16.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "ToolIds.h"
#include "WindowSnapshot.h"
#include "rows/ImageFormats.h"
#include "rows/RowList.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/propgrid/manager.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The description these cases use starts Flash at 0x08000000 and lists the
// NVR areas NVR0 to NVR3, the second at 0x08100200.
constexpr const char* kDevice = "QZ8N16";

// The address stays a text here, so a case can hand in one that does not parse, or one without 0x,
// and see what the grid makes of it.
ShapeData Line(const std::string& address, std::vector<ByteText> bytes)
{
    ShapeData line;
    line.address = address;
    line.bytes = std::move(bytes);
    return line;
}

// In the first sixteen bytes each value equals its column, so a cell can be checked by its
// position: Counting(32) puts 0F in column 15 and 10 in the first byte that gets no cell. The cast
// starts again from 00 after 255.
std::vector<ByteText> Counting(size_t count)
{
    std::vector<ByteText> bytes;
    for (size_t index = 0; index < count; ++index)
        bytes.push_back(ByteText::FromByte(static_cast<uint8_t>(index)));
    return bytes;
}

// Works out the expected checksum apart from the page. The seed is 0xFFFF, so a table without
// bytes comes to 0x0000FFFF. The value sits in 32 bits because the page prints eight digits.
uint32_t Checksum(const std::vector<uint8_t>& bytes)
{
    uint32_t checksum = 0xFFFF;
    UpdateCrc16(bytes.data(), bytes.size(), checksum);
    return checksum;
}

// Each case works on the frame that MainFrame::Instance returns, not on one of its own, so what it
// leaves behind can reach the next case. TearDown empties both tables; a case that changes the job
// has to put it back itself.
class DataPageTest : public ::testing::Test {
protected:
    // The device is selected before any table is filled, because a row whose address does not
    // parse is labelled with that device's Flash start. A failed ASSERT in here keeps the body of
    // the case from running.
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_frame->Manager().SelectDevice(kDevice);
        m_flash = FindIn<wxGrid>(*m_frame, "m_gridFlash");
        m_eeprom = FindIn<wxGrid>(*m_frame, "m_gridEeprom");
        m_log = FindIn<wxStyledTextCtrl>(*m_frame, "stcwindow");
        ASSERT_NE(m_flash, nullptr);
        ASSERT_NE(m_eeprom, nullptr);
        ASSERT_NE(m_log, nullptr);
    }
    // GoogleTest runs this even when SetUp failed, so the frame is asked for again and checked
    // instead of relying on m_frame.
    void TearDown() override
    {
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->ShowFlashData(SharedRows());
            frame->ShowEepromData(SharedRows());
        }
    }

    // The last line of the output log that holds `text`.
    wxString LastLogLineWith(const wxString& text)
    {
        // Searching from the bottom finds the newest line, as earlier fills have left lines with
        // the same prefix. GetLineText drops the line end, which lets callers compare with
        // EndsWith.
        for (int line = m_log->GetNumberOfLines() - 1; line >= 0; --line)
            if (m_log->GetLineText(line).Contains(text))
                return m_log->GetLineText(line);
        // An empty answer fails the callers' EndsWith checks, so a missing line shows up as a
        // failure.
        return wxString();
    }

    std::vector<wxString> CellsOf(wxGrid& grid, int row)
    {
        std::vector<wxString> cells;
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            cells.push_back(grid.GetCellValue(row, col));
        return cells;
    }

    // These four point at windows that wxWidgets owns; the fixture looks them up again for each
    // case and must not delete them.
    MainFrame* m_frame = nullptr;
    wxGrid* m_flash = nullptr;
    wxGrid* m_eeprom = nullptr;
    wxStyledTextCtrl* m_log = nullptr;
};

TEST_F(DataPageTest, RowLabelsShowTheAddressOrForNoNumberTheFlashStart)
{
    // One row for each labelling rule: address zero, an ordinary address, a text that is no
    // number, and hexadecimal digits without the prefix.
    const SharedRows rows{
        Line("0x00000000", {"11"}),
        Line("0x08000010", {"22"}),
        Line("zz", {"33"}),
        Line("8000030", {"44"}),
    };
    // The pointer to member lets the same checks run over both tables, each through its own fill
    // method.
    struct Case {
        const char* what;
        wxGrid* grid;
        void (MainFrame::*show)(const SharedRows&);
    };
    const Case cases[] = {
        {"Flash", m_flash, &MainFrame::ShowFlashData},
        {"EEPROM, which labels with the Flash start too", m_eeprom, &MainFrame::ShowEepromData}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (m_frame->*c.show)(rows);
        ASSERT_EQ(c.grid->GetNumberRows(), 4);
        EXPECT_EQ(c.grid->GetRowLabelValue(0), "0x00000000") << "address 0 is an address";
        EXPECT_EQ(c.grid->GetRowLabelValue(1), "0x08000010");
        // The fallback is the Flash start alone, with no offset for the row: counting on from it,
        // row 2 would read 0x08000020.
        EXPECT_EQ(c.grid->GetRowLabelValue(2), "0x08000000") << "an address that does not parse";
        EXPECT_EQ(c.grid->GetRowLabelValue(3), "0x08000030") << "an address without 0x";
        EXPECT_EQ(c.grid->GetColLabelValue(0), "0");
        EXPECT_EQ(c.grid->GetColLabelValue(15), "F");
    }
}

TEST_F(DataPageTest, CellsShowTheFirstSixteenBytesAndTheChecksumCoversThemOnly)
{
    // The bytes the checksum should cover are 18: 00 to 0F from the first row, then AB and 0C from
    // the second. Bytes 10 to 1F of the first row have no column and are left out.
    std::vector<uint8_t> shown;
    for (size_t index = 0; index < 16; ++index)
        shown.push_back(static_cast<uint8_t>(index));
    shown.push_back(0xAB);
    // The cell shows this byte as "c", but it counts in the checksum with its value, 0x0C.
    shown.push_back(0x0C);
    m_frame->ShowFlashData(
        SharedRows{Line("0x08000000", Counting(32)), Line("0x08000020", {"AB", "c"})});

    ASSERT_EQ(m_flash->GetNumberRows(), 2);
    const std::vector<wxString> first = CellsOf(*m_flash, 0);
    EXPECT_EQ(first.front(), "00");
    EXPECT_EQ(first.back(), "0F") << "a 32-byte row shows its first 16 bytes";
    const std::vector<wxString> second = CellsOf(*m_flash, 1);
    EXPECT_EQ(second[0], "AB");
    EXPECT_EQ(second[1], "c") << "a text not canonical is shown as it came";
    for (size_t col = 2; col < second.size(); ++col)
        EXPECT_TRUE(second[col].empty()) << "cell " << col << " past the row's end";
    // With two rows and sixteen columns, (2, 0) and (0, 16) lie just outside the table; reading
    // them has to give an empty text.
    EXPECT_TRUE(m_flash->GetCellValue(2, 0).empty()) << "a cell past the last row";
    EXPECT_TRUE(m_flash->GetCellValue(0, 16).empty()) << "a cell past the last column";

    const wxString crc = wxString::Format("0x%08X", Checksum(shown));
    EXPECT_EQ(m_frame->GetCrcText(), crc);
    EXPECT_TRUE(LastLogLineWith("Flash CRCCheck: ").EndsWith("Flash CRCCheck: " + crc))
        << LastLogLineWith("Flash CRCCheck: ");
}

TEST_F(DataPageTest, AnEmptyListLeavesNoRowsAndTheChecksumOfNothing)
{
    // One row is shown first, so the zero rows checked below come from the second fill and not
    // from the state the case began with.
    m_frame->ShowEepromData(SharedRows{Line("0x08100000", Counting(4))});
    ASSERT_EQ(m_eeprom->GetNumberRows(), 1);
    m_frame->ShowEepromData(SharedRows());
    EXPECT_EQ(m_eeprom->GetNumberRows(), 0);
    EXPECT_EQ(m_frame->GetCrcText(), "0x0000FFFF");
    EXPECT_TRUE(LastLogLineWith("EEPROM CRCCheck: ").EndsWith("EEPROM CRCCheck: 0x0000FFFF"));
}

TEST_F(DataPageTest, ALargeImageShowsEveryRowAndAFillReplacesItsRowCount)
{
    // 1 << 20 bytes make 65536 rows of sixteen, so the last label is 0x08000000 + 65535 * 16 =
    // 0x080FFFF0. The factor 7 is odd, so the pattern passes through all 256 values before it
    // repeats; its last byte is F9.
    RowListBuilder builder;
    std::vector<uint8_t> bytes(1u << 20);
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = static_cast<uint8_t>(index * 7u);
    // The builder hands out the storage, the bytes are copied into it, and only then are rows of
    // sixteen laid over it, beginning at the given address.
    uint8_t* raw = builder.AppendRawBytes(bytes.size());
    std::copy(bytes.begin(), bytes.end(), raw);
    builder.AddRowsOverRawBytes(0x08000000, 16);
    m_frame->ShowFlashData(SharedRows(builder.Build()));

    ASSERT_EQ(m_flash->GetNumberRows(), 65536);
    EXPECT_EQ(m_flash->GetRowLabelValue(65535), "0x080FFFF0");
    EXPECT_EQ(m_flash->GetCellValue(65535, 15), wxString::Format("%02X", bytes.back()));
    EXPECT_EQ(m_frame->GetCrcText(), wxString::Format("0x%08X", Checksum(bytes)));

    // The cursor is put on the very last cell so that the next fill takes away the row it stands
    // on; the grid must cope with shrinking from 65536 rows to one.
    m_flash->GoToCell(65535, 15);
    m_frame->ShowFlashData(SharedRows{Line("0x08000000", {"01"})});
    EXPECT_EQ(m_flash->GetNumberRows(), 1);
    EXPECT_EQ(m_flash->GetCellValue(0, 0), "01");
}

TEST_F(DataPageTest, NvrAreasOfTheTargetAreListedAndChoosingOneRelabelsThirtyTwoRows)
{
    auto* choice = FindIn<wxChoice>(*m_frame, "m_choiceEeprom");
    ASSERT_NE(choice, nullptr);
    // The areas are those of the connected target, here the virtual box's.
    if (m_frame->Manager().TargetId().empty()) {
        const int from = m_log->GetLength();
        wxCommandEvent connect(wxEVT_TOOL, ToolId("connect_plc"));
        connect.SetEventObject(m_frame->GetToolBar());
        m_frame->GetToolBar()->GetEventHandler()->ProcessEvent(connect);
        // Waiting runs the event loop, so events that belong to connecting can be handled
        // meanwhile; after 20 seconds the case fails.
        ASSERT_TRUE(RunEventLoopUntil(
            [&] {
                return m_log->GetText().find("Successful to connect target.", from) !=
                       wxString::npos;
            },
            20s));
    }
    ASSERT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetStringSelection(), "NVR0") << "the first area is chosen on connecting";

    m_frame->ShowEepromData(
        SharedRows{Line("0x08100000", Counting(16)), Line("0x08100010", Counting(16))});
    // SetSelection sends no event, so the choice event is built by hand with the index and text
    // that a real pick would carry.
    choice->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetString(choice->GetString(1));
    chosen.SetInt(1);
    choice->GetEventHandler()->ProcessEvent(chosen);
    // Labels count on from the start of NVR1, sixteen for each row: 0x08100200, then 0x08100210.
    // Thirty-two such rows span 0x200, the distance from 0x08100000 to that start, but here there
    // are only two rows to relabel.
    EXPECT_EQ(m_eeprom->GetRowLabelValue(0), "0x08100200");
    EXPECT_EQ(m_eeprom->GetRowLabelValue(1), "0x08100210");
    EXPECT_EQ(m_eeprom->GetNumberRows(), 2) << "relabelling adds no rows";
    EXPECT_EQ(m_eeprom->GetCellValue(1, 0), "00") << "only labels change";

    // Another tab and back: the chosen area stays.
    auto* tabs = FindIn<wxNotebook>(*m_frame, "m_notebookData");
    ASSERT_NE(tabs, nullptr);
    // Page 0 and then page 1, each followed by its page-changed event. Handling that event must
    // neither add the areas a second time nor go back to NVR0.
    for (int page : {0, 1}) {
        tabs->SetSelection(page);
        wxNotebookEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, tabs->GetId(), page);
        changed.SetEventObject(tabs);
        tabs->GetEventHandler()->ProcessEvent(changed);
    }
    EXPECT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetStringSelection(), "NVR1");

    m_frame->ShowEepromData(SharedRows{Line("0x08100000", Counting(16))});
    EXPECT_EQ(m_eeprom->GetRowLabelValue(0), "0x08100000") << "a fill drops the relabelling";
}

TEST_F(DataPageTest, TheOptionTableKeepsOrResetsAndItsEditsReachTheJobAndTheHomePage)
{
    // This is a reference to the live job, which the table reads and writes, so the edits below
    // show up in it directly. The copy on the next line is what the case puts back at its end.
    ProgramConfigRecord& job = m_frame->Manager().Config();
    const ProgramConfigRecord saved = job;
    ShapeData brownout;
    brownout.name = "BROWNOUT";
    // The S: form names a choice by its index: 2 is shown as "2.7 V" and 1, used further down, as
    // "2.1 V".
    brownout.bytes = {"S:2"};
    ShapeData watchdog;
    watchdog.name = "WATCHDOG";
    // The watchdog is the other kind of option, a free value, whose byte is given as it is and not
    // as an index.
    watchdog.literal = true;
    watchdog.bytes = {"0x5A"};
    job.ProgramOptionsData = {brownout, watchdog};
    // With true the table keeps the values found in the job; with false, near the end of this
    // case, it resets them.
    m_frame->ShowOptionTable(job, true);

    auto* table = FindIn<wxPropertyGridManager>(*m_frame, "m_propertyGridOptions");
    ASSERT_NE(table, nullptr);
    // These two pointers are used only up to the next ShowOptionTable. After it the properties are
    // looked up by name again, so nothing here depends on them outliving a refill.
    wxPGProperty* brownoutProperty = table->GetProperty("BROWNOUT");
    wxPGProperty* watchdogProperty = table->GetProperty("WATCHDOG");
    ASSERT_NE(brownoutProperty, nullptr);
    ASSERT_NE(watchdogProperty, nullptr);
    ASSERT_NE(table->GetProperty("BOOT_SEL"), nullptr);
    EXPECT_EQ(brownoutProperty->GetValueAsString(), "2.7 V") << "kept through the S: form";
    EXPECT_EQ(watchdogProperty->GetValueAsString(), "0x5A");
    // Two entries went in and three came out: showing the table rebuilds the job's list with an
    // entry for each option. BROWNOUT is now at index 1 and WATCHDOG at 2, the rows the edits
    // below refer to.
    ASSERT_EQ(job.ProgramOptionsData.size(), 3u);
    EXPECT_EQ(job.ProgramOptionsData[1].bytes[0], ByteText("0x02"));

    // The row field is the index of the option in the job's list, and stored is the text expected
    // there after the edit.
    struct Edit {
        const char* what;
        wxPGProperty* property;
        wxVariant value;
        size_t row;
        const char* stored;
    };
    // The order matters: the refused "zz" can only be seen to change nothing because the edit
    // before it has stored 0x7F.
    const Edit edits[] = {
        {"a choice stores its index", brownoutProperty, wxVariant(1L), 1, "S:1"},
        {"a free value stores its byte", watchdogProperty, wxVariant("7f"), 2, "0x7F"},
        {"a text that is not hexadecimal changes nothing", watchdogProperty, wxVariant("zz"), 2,
         "0x7F"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // ChangePropertyValue acts as the editor would, validating the value and sending the
        // change event; a plain SetPropertyValue would not send the event through which an edit
        // reaches the job.
        table->GetGrid()->ChangePropertyValue(edit.property, edit.value);
        EXPECT_EQ(job.ProgramOptionsData[edit.row].bytes[0], ByteText(edit.stored));
    }
    EXPECT_EQ(job.ProgramOptionsData[1].choice, 1);
    EXPECT_EQ(watchdogProperty->GetValueAsString(), "0x7F");
    // The Home page has to follow the edit as well, and shows the text of the choice, not its
    // index.
    auto* summary = FindIn<wxStaticText>(*m_frame, "m_staticTextOption2Value");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetLabel(), "2.1 V");

    m_frame->ShowOptionTable(job, true);
    EXPECT_EQ(table->GetProperty("BROWNOUT")->GetValueAsString(), "2.1 V");
    // Resetting goes past the display: the job's watchdog byte turns from 0x7F into 0x00 too.
    m_frame->ShowOptionTable(job, false);
    EXPECT_EQ(table->GetProperty("BROWNOUT")->GetValueAsString(), "Off");
    EXPECT_EQ(table->GetProperty("WATCHDOG")->GetValueAsString(), "0x00");
    EXPECT_EQ(job.ProgramOptionsData[2].bytes[0], ByteText("0x00"));
    job = saved;
}

} // namespace

namespace {

// Types `text` into an EEPROM cell through the grid's own editor, as a person
// does, and commits it.
void TypeIntoCell(wxGrid& grid, int row, int col, const wxString& text)
{
    // The cursor has to be moved first, because EnableCellEditControl opens the editor of the cell
    // under the cursor.
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    // A failed ASSERT leaves only this helper; the calling case is marked as failed but goes on.
    ASSERT_TRUE(grid.IsCellEditControlShown());
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* entry = dynamic_cast<wxTextEntry*>(editor->GetControl());
    // GetCellEditor returns the editor with its reference count raised, so it is released here.
    // The grid keeps its own reference, which leaves the control usable below.
    editor->DecRef();
    ASSERT_NE(entry, nullptr);
    entry->SetValue(text);
    // As Enter does: the editor's text is stored and the editor closed. A
    // refused edit answers false here; the callers check the cell and the job.
    static_cast<void>(grid.DisableCellEditControl());
    ASSERT_FALSE(grid.IsCellEditControlEnabled());
}

// Adds an EEPROM table backed by rows of the job, and records message boxes so that no box stops a
// case.
class EepromEditTest : public DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        m_saved = m_frame->GetMessageBoxFunction();
        // The function captures this fixture, so TearDown must put the saved one back before the
        // fixture is destroyed. Boxes are kept as "title: text", the form the cases compare with.
        m_frame->SetMessageBoxFunction([this](const wxString& text, const wxString& title, long) {
            m_boxes.push_back(title + ": " + text);
            return wxOK;
        });
        // The rows go into the job first and are shown from there, so an edit can be checked in
        // both places. Their lengths differ, three bytes and one, to give the edits a middle, a
        // last byte and a place past the end.
        Job().ProgramEEPROMData =
            SharedRows{Line("0x08100000", {"11", "22", "33"}), Line("0x08100010", {"44"})};
        m_frame->ShowEepromData(Job().ProgramEEPROMData);
    }
    void TearDown() override
    {
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->SetMessageBoxFunction(m_saved);
            // Clearing the job is left to this class, since the base TearDown empties only the
            // tables.
            frame->Manager().Config().ProgramEEPROMData = SharedRows();
        }
        DataPageTest::TearDown();
    }
    ProgramConfigRecord& Job() { return m_frame->Manager().Config(); }
    bool IsRed(int row, int col)
    {
        return m_eeprom->GetCellTextColour(row, col) == wxColour(255, 0, 0);
    }

    MainFrame::MessageBoxFunction m_saved;
    std::vector<wxString> m_boxes;
};

TEST_F(EepromEditTest, AcceptedEditsReachTheJobAndTurnRed)
{
    struct Case {
        const char* what;
        int row;
        int col;
        const char* typed;
        const char* shown;
    };
    // The cases build on one another. Clearing 22 stores 00 because 33 still follows it; 33 is the
    // last byte, so it becomes empty. Appending 5F leaves row 1 with two bytes, which the gap edit
    // after the loop relies on.
    const Case cases[] = {
        {"one letter is padded and upper-cased", 0, 0, "a", "0A"},
        {"clearing a byte followed by another stores 00", 0, 1, "", "00"},
        {"clearing the last byte of a row leaves it empty", 0, 2, "", ""},
        {"a byte just past the row's end is appended", 1, 1, "5f", "5F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeIntoCell(*m_eeprom, c.row, c.col, c.typed);
        EXPECT_EQ(m_eeprom->GetCellValue(c.row, c.col), c.shown);
        // A cleared last byte stays in the row as an empty text: at() would throw if the entry had
        // been removed.
        EXPECT_EQ(Job().ProgramEEPROMData[c.row].bytes.at(c.col), ByteText(c.shown));
        EXPECT_TRUE(IsRed(c.row, c.col));
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(IsRed(0, 3));

    // A byte three past the end pads the gap with 00, shown as edited.
    TypeIntoCell(*m_eeprom, 1, 5, "7");
    // Row 1 ends after column 1, so typing in column 5 fills columns 2 to 4 with 00 and stores 07
    // after them.
    const std::vector<ByteText> expected = {"44", "5F", "00", "00", "00", "07"};
    EXPECT_EQ(Job().ProgramEEPROMData[1].bytes, expected);
    EXPECT_EQ(m_eeprom->GetCellValue(1, 3), "00");
    EXPECT_TRUE(IsRed(1, 3));

    m_frame->ShowEepromData(Job().ProgramEEPROMData);
    EXPECT_FALSE(IsRed(0, 0)) << "a fill clears the colours";
}

TEST_F(EepromEditTest, RefusedEditsRestoreTheCellAndLeaveTheJobAlone)
{
    const SharedRows before = Job().ProgramEEPROMData;
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"123", "Error: Input data too lenght, please use 2 character!"},
        {"zz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        TypeIntoCell(*m_eeprom, 0, 1, c.typed);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].StartsWith("Error: "));
        // An empty message means that the wording is left open; that there is one box, titled
        // Error, is still checked.
        if (*c.message) {
            EXPECT_EQ(m_boxes[0], c.message);
        }
        EXPECT_EQ(m_eeprom->GetCellValue(0, 1), "22");
        EXPECT_FALSE(IsRed(0, 1));
        EXPECT_EQ(Job().ProgramEEPROMData, before);
    }
}

TEST_F(EepromEditTest, GenerateTableBuildsEmptyRowsOverTheEepromArea)
{
    wxMenu* menu = m_frame->GetEepromMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Load EEPROM Data");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Save EEPROM Data");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Generate Table");
    auto* device = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
    ASSERT_NE(device, nullptr);
    const wxString shownDevice = device->GetValue();
    // ChangeValue alters the text without sending an event, so nothing but the box's content
    // changes. The command takes the device from there, which is why emptying the box later on
    // brings the warning.
    device->ChangeValue(kDevice);

    wxCommandEvent generate(wxEVT_MENU, menu->FindItemByPosition(2)->GetId());
    m_frame->GetEventHandler()->ProcessEvent(generate);
    // The description's EEPROM holds 2048 bytes from 0x08100000.
    ASSERT_EQ(m_eeprom->GetNumberRows(), 128);
    // 2048 bytes in rows of sixteen are 128 rows, the last at 0x08100000 + 127 * 16 = 0x081007F0.
    // The job keeps the addresses without 0x, while the labels carry it.
    EXPECT_EQ(Job().ProgramEEPROMData.size(), 128u);
    EXPECT_EQ(Job().ProgramEEPROMData[1].address, "08100010");
    EXPECT_EQ(m_eeprom->GetRowLabelValue(127), "0x081007F0");
    EXPECT_TRUE(m_eeprom->GetCellValue(0, 0).empty());
    // The cells look empty, yet the generated area enters the checksum as 2048 zero bytes.
    std::vector<uint8_t> zeros(2048, 0);
    EXPECT_EQ(m_frame->GetCrcText(), wxString::Format("0x%08X", Checksum(zeros)));

    device->ChangeValue("");
    m_frame->GetEventHandler()->ProcessEvent(generate);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Warning: Select the device config.");
    device->ChangeValue(shownDevice);
}

} // namespace

namespace {

TEST_F(DataPageTest, ChosenFlashFilesLoadAndAreKeptOnceAmongTheRecentPaths)
{
    // The process id in the name keeps two runs at the same time out of each other's files.
    const wxString folder =
        wxFileName::GetTempDir() + "/flash-choice-" + wxString::Format("%lu", wxGetProcessId());
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString first = folder + "/first.bin";
    // Three bytes 3C at address 0 as S-records: any format of the chooser loads.
    const wxString second = folder + "/second.s37";
    for (const auto& [path, text] : {std::pair<wxString, std::string>{first, "\x5A\x5A\x5A"},
                                     {second, "S308000000003C3C3C43\r\nS70500000000FA\r\n"}}) {
        wxFile file(path, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        file.Write(text.data(), text.size());
    }
    const FileChooserFunction saved = m_frame->GetFileChooserFunction();
    wxString answer;
    std::vector<wxString> titles;
    // The function refers to locals of this case and reads answer at each call, so the loop can
    // set a new path before each click. It has to be replaced by the saved one before the case
    // returns.
    m_frame->SetFileChooserFunction([&](const FileChoice& choice) {
        titles.push_back(choice.title + " | " + choice.wildcard);
        return answer;
    });
    auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxFlashFile");
    ASSERT_NE(combo, nullptr);
    // Earlier cases may have left paths in the list, so growth is measured from here: three
    // choices of two different files must add two entries.
    const unsigned listed = combo->GetCount();

    for (const wxString& path : {first, first, second}) {
        SCOPED_TRACE(path);
        answer = path;
        ClickButton(*m_frame, "m_buttonFlashFile");
        // Both files hold three bytes, so the last of them, in column 2 of a single row, tells
        // which file is loaded.
        const wxString shown = path == first ? "5A" : "3C";
        ASSERT_TRUE(RunEventLoopUntil(
            [&] { return m_flash->GetNumberRows() == 1 && m_flash->GetCellValue(0, 2) == shown; },
            20s));
        EXPECT_EQ(combo->GetValue(), path);
        EXPECT_EQ(m_frame->Manager().Config().TargetFile, path.utf8_string());
    }
    auto* book = FindIn<wxSimplebook>(*m_frame, "m_simpleBookProg");
    ASSERT_NE(book, nullptr);
    const int page = book->GetSelection();
    book->SetSelection(2);
    SaveWindowPicture(*m_frame, "data-page-srecord");
    book->SetSelection(page);
    EXPECT_EQ(combo->GetCount(), listed + 2) << "a path chosen again is listed once";
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles[0], "Select Target File | " + ImageChooserFilter());

    // An empty path is what the chooser answers when it is cancelled.
    answer.clear();
    ClickButton(*m_frame, "m_buttonFlashFile");
    EXPECT_EQ(combo->GetValue(), second) << "a cancelled choice changes nothing";
    m_frame->SetFileChooserFunction(saved);
    // The path is taken out of the job because the folder it points into is deleted next.
    m_frame->Manager().Config().TargetFile.clear();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
