// The EEPROM grid's popup menu through real right clicks on a cell, each of
// its commands chosen from the menu the window built; Generate Table over
// data memories of unusual sizes; and the engine's reload of one data view.

#include "AppPaths.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceCatalogue.h"
#include "rows/RowList.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/propgrid/manager.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Flash from 0x08000000, 2048 bytes of EEPROM from 0x08100000.
constexpr const char* kDevice = "QZ8N16";
// Page index in m_simpleBookProg; the two constants that follow index the tabs of m_notebookData
// inside that page. ShowTab needs both selections before a grid is on the screen.
constexpr int kDataPage = 2;
constexpr int kFlashTab = 0;
constexpr int kEepromTab = 1;

// Builds one table row from the address text of its first byte and the byte texts that follow it.
// The rows handed to Line may be shorter than sixteen bytes, which is how the tests make gaps and
// empty cells: three bytes at 0x08100000 followed by a row at 0x08100010 leave 13 addresses
// without data.
ShapeData Line(const std::string& address, std::vector<ByteText> bytes)
{
    ShapeData line;
    line.address = address;
    line.bytes = std::move(bytes);
    return line;
}

// What one popup showed and which item was chosen from it.
struct PopupSeen {
    // Window the frame passed to its popup hook; stays null if no popup came.
    wxWindow* window = nullptr;
    // Item texts in menu order, without mnemonics or accelerators.
    std::vector<wxString> labels;
};

// Each test works on the one shared main frame, so SetUp replaces its message box function with a
// recorder and shows a known two-row EEPROM table, and TearDown puts the functions and the device
// text back and empties the table. A test drives a command with ChooseFromPopup and then looks at
// the grid, the job, the log or m_boxes. File chooser functions and the Flash table are outside
// TearDown's reach, so a test that changes them resets them itself.
class DataPagePopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_frame->Manager().SelectDevice(kDevice);
        m_eeprom = FindIn<wxGrid>(*m_frame, "m_gridEeprom");
        m_log = FindIn<wxStyledTextCtrl>(*m_frame, "stcwindow");
        m_device = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
        ASSERT_NE(m_eeprom, nullptr);
        ASSERT_NE(m_log, nullptr);
        ASSERT_NE(m_device, nullptr);
        m_shownDevice = m_device->GetValue();
        // ChangeValue sets the text without sending a change event, so the box and the manager's
        // selected device are set separately and have to be kept in step here and wherever a test
        // switches device.
        m_device->ChangeValue(kDevice);
        m_savedBoxes = m_frame->GetMessageBoxFunction();
        // Records "title: text" and answers wxOK at once, so no real box blocks the run. The
        // lambda holds `this`, and gtest destroys the fixture after each test, so TearDown has to
        // take it out of the frame again.
        m_frame->SetMessageBoxFunction([this](const wxString& text, const wxString& title, long) {
            m_boxes.push_back(title + ": " + text);
            return wxOK;
        });
        m_savedPopup = m_frame->GetPopupMenuFunction();
        // Rows of three and two bytes: the tests rely on the first cell reading 11, on the row
        // count of 2, and on the gap from 0x08100003 to 0x0810000F.
        Job().ProgramEEPROMData =
            SharedRows{Line("0x08100000", {"11", "22", "33"}), Line("0x08100010", {"44", "55"})};
        m_frame->ShowEepromData(Job().ProgramEEPROMData);
    }
    void TearDown() override
    {
        // The frame is asked for again rather than taken from m_frame, so nothing is restored into
        // a window that no longer exists.
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->SetMessageBoxFunction(m_savedBoxes);
            frame->SetPopupMenuFunction(m_savedPopup);
            frame->Manager().Config().ProgramEEPROMData = SharedRows();
            frame->ShowEepromData(SharedRows());
            m_device->ChangeValue(m_shownDevice);
        }
    }

    // The manager's live configuration, not a copy. Changing it does not redraw a grid: follow it
    // with the matching Show call or with RefreshDataView.
    ProgramConfigRecord& Job() { return m_frame->Manager().Config(); }

    // Brings a tab of the Data page to the screen, as the Datas tool and a
    // click on the tab do.
    void ShowTab(int tab, wxGrid& grid)
    {
        auto* pages = FindIn<wxSimplebook>(*m_frame, "m_simpleBookProg");
        auto* tabs = FindIn<wxNotebook>(*m_frame, "m_notebookData");
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(tabs, nullptr);
        m_frame->Raise();
        pages->SetSelection(kDataPage);
        tabs->SetSelection(tab);
        // The simulated mouse works in screen coordinates, so the grid has to be visible before a
        // cell's position is taken.
        ASSERT_TRUE(RunEventLoopUntil([&] { return grid.IsShownOnScreen(); }, 5s));
        // Lets pending layout and paint events run, so the cell does not move between being
        // measured and being clicked.
        RunEventLoopFor(100ms);
    }

    // A right click of the mouse on the middle of a cell of the EEPROM grid,
    // or of the grid given. The pointer moves there first, so the grid sees
    // the click where a person makes it.
    void RightClickCell(int row, int col, wxGrid* other = nullptr)
    {
        wxGrid& grid = other ? *other : *m_eeprom;
        // Passing a grid means the Flash tab, so `other` may only be the Flash grid.
        ShowTab(other ? kFlashTab : kEepromTab, grid);
        const wxRect cell = grid.CellToRect(row, col);
        // CellToRect answers in the unscrolled coordinates of the whole table.
        // CalcScrolledPosition turns them into a position in the visible cell area, and half the
        // cell's size leads to its middle.
        const wxPoint inside = grid.CalcScrolledPosition(cell.GetPosition()) +
                               wxPoint(cell.GetWidth() / 2, cell.GetHeight() / 2);
        // The cell area is a child window of the grid, beside the row and column labels.
        // Converting from the grid itself would be off by the size of those labels.
        const wxPoint onScreen = grid.GetGridWindow()->ClientToScreen(inside);
        // Two clicks in quick succession on one spot make a double click,
        // which is not the command a person means here.
        const auto sinceLast = std::chrono::steady_clock::now() - s_lastClick;
        // Waits out the rest of the interval: after a click 200 ms ago, the loop runs for another
        // 400 ms.
        if (sinceLast < kDoubleClickTime)
            RunEventLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kDoubleClickTime -
                                                                                  sinceLast));
        wxUIActionSimulator mouse;
        ASSERT_TRUE(mouse.MouseMove(onScreen));
        // Gives the grid time to handle the pointer's arrival before the button goes down.
        RunEventLoopFor(50ms);
        ASSERT_TRUE(mouse.MouseClick(wxMOUSE_BTN_RIGHT));
        s_lastClick = std::chrono::steady_clock::now();
    }

    // Right-clicks a cell (of the EEPROM grid, or of the grid given) and
    // chooses the item at `position` of the menu that pops up; answers what
    // the popup showed.
    PopupSeen ChooseFromPopup(int row, int col, int position, wxGrid* other = nullptr)
    {
        // The hook takes the place of the real popup, which would wait for a person. It notes the
        // window and labels, then sends the chosen item's command itself. `position` counts from
        // zero.
        PopupSeen seen;
        bool popped = false;
        m_frame->SetPopupMenuFunction([&](wxWindow& window, wxMenu& menu) {
            // Set before the command runs, so the wait below tells a popup that never came from a
            // command that had no effect.
            popped = true;
            seen.window = &window;
            for (size_t item = 0; item < menu.GetMenuItemCount(); ++item)
                seen.labels.push_back(menu.FindItemByPosition(item)->GetItemLabelText());
            wxMenuItem* chosen = menu.FindItemByPosition(static_cast<size_t>(position));
            // EXPECT with an early return, because gtest's fatal assertions need a function
            // returning void, and this lambda sits in a helper that returns a value.
            EXPECT_NE(chosen, nullptr) << "no item " << position;
            if (!chosen)
                return;
            // As a click on the item does under GTK: the command goes to the
            // window the menu popped up over, while the popup is still open.
            wxCommandEvent command(wxEVT_MENU, chosen->GetId());
            command.SetEventObject(&menu);
            window.GetEventHandler()->ProcessEvent(command);
        });
        RightClickCell(row, col, other);
        // The click is delivered through the event loop, so the hook runs while this waits.
        EXPECT_TRUE(RunEventLoopUntil([&] { return popped; }, 5s)) << "no popup";
        // The hook refers to `popped`, `seen` and `position`, which end with this call, so it must
        // not stay installed in the frame.
        m_frame->SetPopupMenuFunction(m_savedPopup);
        return seen;
    }

    MainFrame* m_frame = nullptr;
    wxGrid* m_eeprom = nullptr;
    wxStyledTextCtrl* m_log = nullptr;
    wxComboBox* m_device = nullptr;
    wxString m_shownDevice;
    MainFrame::MessageBoxFunction m_savedBoxes;
    PopupMenuFunction m_savedPopup;
    std::vector<wxString> m_boxes;
    // Least time between two simulated right clicks.
    static constexpr std::chrono::milliseconds kDoubleClickTime{600};
    static std::chrono::steady_clock::time_point s_lastClick;
};

// Static because gtest makes a new fixture object for each test: the last click of one test and
// the first of the next could otherwise fall within the interval.
std::chrono::steady_clock::time_point DataPagePopupTest::s_lastClick;

TEST_F(DataPagePopupTest, ARightClickPopsUpTheThreeItemsInTheLanguagesTexts)
{
    // Save EEPROM Data, its file chooser cancelled.
    const FileChooserFunction savedChooser = m_frame->GetFileChooserFunction();
    m_frame->SetFileChooserFunction([](const FileChoice&) { return wxString(); });
    // Row 1 holds two bytes, so column 3 is a cell without data; the popup has to come up there as
    // well. Item 1 is the save command, which the chooser above ends without a file.
    const PopupSeen seen = ChooseFromPopup(1, 3, 1);
    // The menu pops up over the frame and not over the grid, so the frame is where the command is
    // sent.
    EXPECT_EQ(seen.window, m_frame);
    // The language module writes its texts into the menu as it pops up; in
    // English the third reads "Add Row".
    const std::vector<wxString> expected = {"Load EEPROM Data", "Save EEPROM Data", "Add Row"};
    EXPECT_EQ(seen.labels, expected);

    // The Flash grid's popup saves its table.
    auto* flash = FindIn<wxGrid>(*m_frame, "m_gridFlash");
    ASSERT_NE(flash, nullptr);
    m_frame->ShowFlashData(SharedRows{Line("0x08000000", {"01", "02"})});
    const PopupSeen flashSeen = ChooseFromPopup(0, 1, 0, flash);
    m_frame->SetFileChooserFunction(savedChooser);
    EXPECT_EQ(flashSeen.labels, std::vector<wxString>{"Save Flash Data"});
    // TearDown clears the EEPROM table alone, so the Flash table is emptied here.
    m_frame->ShowFlashData(SharedRows());
}

// Saves through the popup and compares what the file holds as plain bytes. The expected EEPROM
// image is 3 bytes, 13 of FF and 2 more, 18 in all, because the second row starts 16 bytes after
// the first.
TEST_F(DataPagePopupTest, SaveDataWritesTheTableInEachWritableFormat)
{
    // The EEPROM table: 11 22 33 at 0x08100000, 44 55 at 0x08100010. A
    // binary file fills the gap between them with FF, as erased memory
    // reads; the HEX file read back by objcopy with that fill gives the same.
    std::string eepromBytes = "\x11\x22\x33" + std::string(13, '\xFF') + "\x44\x55";
    auto* flash = FindIn<wxGrid>(*m_frame, "m_gridFlash");
    ASSERT_NE(flash, nullptr);
    m_frame->ShowFlashData(SharedRows{Line("0x08000000", {"A0", "A1", "A2", "A3"})});
    // `typed` is what the chooser returns and `written` the file expected on disk; they differ
    // where the name has no extension and the chosen filter supplies one. `bytes` is the content
    // after conversion to binary.
    struct Case {
        const char* what;
        bool flash;
        wxString typed; // the name given in the file chooser
        int filter;     // the filter left chosen: 0 Intel HEX, 1 binary, 2 S-record
        wxString written;
        const char* format;
        std::string bytes;
    };
    // The cases set name and filter against each other: "table.bin" with filter 0 still has to
    // come out as binary, while "raw" with filter 1 becomes "raw.bin". A typed .s19 is kept,
    // whereas the S-record filter adds .srec.
    const Case cases[] = {
        {"a .hex name is Intel HEX whatever the filter", false, "table.hex", 1, "table.hex",
         "Intel HEX", eepromBytes},
        {"a .bin name is binary whatever the filter", false, "table.bin", 0, "table.bin", "binary",
         eepromBytes},
        {"no extension: the HEX filter's", false, "plain", 0, "plain.hex", "Intel HEX",
         eepromBytes},
        {"no extension: the binary filter's", false, "raw", 1, "raw.bin", "binary", eepromBytes},
        {"an .s19 name is S-record whatever the filter", false, "table.s19", 0, "table.s19",
         "Motorola S-record", eepromBytes},
        {"no extension: the S-record filter's", false, "motorola", 2, "motorola.srec",
         "Motorola S-record", eepromBytes},
        {"the Flash table", true, "flash.hex", 0, "flash.hex", "Intel HEX", "\xA0\xA1\xA2\xA3"},
    };
    ScratchFolder folder;
    const FileChooserFunction savedChooser = m_frame->GetFileChooserFunction();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileChoice asked;
        m_frame->SetFileChooserFunction([&](const FileChoice& choice) {
            asked = choice;
            // The chooser reports the selected filter through this pointer, so it is filled in
            // before the path is returned, as a dialog left on that filter would do.
            if (choice.chosenFilter)
                *choice.chosenFilter = c.filter;
            return folder.PathOf(c.typed);
        });
        // Start of this case's log text; searching from here keeps a line from an earlier case
        // from satisfying the check.
        const size_t from = m_log->GetText().size();
        if (c.flash)
            ChooseFromPopup(0, 0, 0, flash);
        else
            ChooseFromPopup(0, 0, 1);
        EXPECT_EQ(asked.title, c.flash ? "Save Flash Data" : "Save EEPROM Data");
        EXPECT_EQ(asked.wildcard,
                  "Intel HEX (*.hex)|*.hex|Binary (*.bin)|*.bin|Motorola S-record "
                  "(*.srec;*.s19;*.s28;*.s37;*.mot)|*.srec;*.s19;*.s28;*.s37;*.mot");
        EXPECT_EQ(asked.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        const wxString path = folder.PathOf(c.written);
        // The count covers bytes the table holds and not the fill: the EEPROM table logs 5
        // although its binary file is 18 bytes long.
        const wxString logged =
            wxString::Format("%s table saved to \"%s\" (%s, %d bytes of data).",
                             c.flash ? "Flash" : "EEPROM", path, c.format, c.flash ? 4 : 5);
        EXPECT_NE(m_log->GetText().find(logged, from), wxString::npos)
            << m_log->GetText().Mid(from);
        ASSERT_TRUE(wxFileExists(path));
        std::string bytes = folder.Read(c.written);
        // The two text formats are converted by objcopy, a separate reader, so the test does not
        // depend on the program's own parser. Its binary output begins at the lowest address,
        // which puts the byte at 0x08100000 at offset 0. The tool has to be on the path of the
        // machine running the test.
        if (wxString(c.format) != "binary") {
            const std::string input = wxString(c.format) == "Intel HEX" ? "ihex" : "srec";
            const std::string command = "objcopy -I " + input + " -O binary --gap-fill 0xFF '" +
                                        path.utf8_string() + "' '" + path.utf8_string() + ".out'";
            ASSERT_EQ(RunShell(command), 0) << command;
            bytes = folder.Read(c.written + ".out");
        }
        EXPECT_EQ(bytes, c.bytes);
    }
    m_frame->SetFileChooserFunction(savedChooser);
    m_frame->ShowFlashData(SharedRows());
    // A successful save is reported in the log and raises no message box.
    EXPECT_TRUE(m_boxes.empty());
}

// Each refusal has to raise exactly one box with the full text and leave no file behind.
TEST_F(DataPagePopupTest, SaveDataRefusesWhatCannotBeWritten)
{
    struct Case {
        const char* what;
        SharedRows rows;
        wxString path;
        wxString box; // the message box shown
    };
    ScratchFolder folder;
    // The first case empties the second cell of a row at 0x08100000, so the message has to name
    // 0x08100001, the address of that byte and not of its row.
    const Case cases[] = {
        {"an emptied cell", SharedRows{Line("0x08100000", {"11", "", "33"})},
         folder.PathOf("table.hex"),
         "Error: The EEPROM table was not saved. The byte at 0x08100001 is \"\", not a byte in "
         "hexadecimal: fill the cell first."},
        {"a table without bytes", SharedRows{Line("0x08100000", {})}, folder.PathOf("table.hex"),
         "Warning: The EEPROM table holds no data to save."},
        {"an ELF name: that format is only read", SharedRows{Line("0x08100000", {"11"})},
         folder.PathOf("table.elf"),
         "Error: The EEPROM table was not saved: ELF files (.elf) are only read; choose another "
         "format."},
        {"a folder that does not exist", SharedRows{Line("0x08100000", {"11"})},
         folder.PathOf("missing/table.hex"),
         "Error: The EEPROM table was not saved: cannot write \"" +
             folder.PathOf("missing/table.hex") + "\"."},
    };
    const FileChooserFunction savedChooser = m_frame->GetFileChooserFunction();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // m_boxes gathers for the whole test, so it is emptied before each case for the comparison
        // with a single entry to hold.
        m_boxes.clear();
        Job().ProgramEEPROMData = c.rows;
        m_frame->ShowEepromData(Job().ProgramEEPROMData);
        m_frame->SetFileChooserFunction([&](const FileChoice&) { return c.path; });
        ChooseFromPopup(0, 0, 1);
        EXPECT_EQ(m_boxes, std::vector<wxString>{c.box});
        EXPECT_FALSE(wxFileExists(c.path));
    }
    m_frame->SetFileChooserFunction(savedChooser);
}

// Loads 20 bytes, A0 to B3. At sixteen to a row that gives two rows, the second with four bytes:
// B3 stands in cell (1, 3) and cell (1, 4) is empty.
TEST_F(DataPagePopupTest, LoadEepromDataAsksForABinaryFileAndLoadsIt)
{
    ScratchFolder folder;
    std::string bytes;
    for (int value = 0; value < 20; ++value)
        bytes.push_back(static_cast<char>(0xA0 + value));
    const wxString image = folder.Write("data.bin", bytes);

    const FileChooserFunction savedChooser = m_frame->GetFileChooserFunction();
    wxString chooserTitle;
    m_frame->SetFileChooserFunction([&](const FileChoice& choice) {
        chooserTitle = choice.title;
        return image;
    });
    struct Answer {
        const char* what;
        const char* button;
        bool browse;
        bool loads;
    };
    // The order matters: the two answers that load nothing check that the first cell still reads
    // 11, which is no longer so once the last one has loaded the file. The Cancel case browses
    // first, so a file already picked must be dropped too.
    const Answer answers[] = {
        {"Cancel loads nothing", "m_buttonCancel", true, false},
        {"Ok with no file loads nothing", "m_buttonOK", false, false},
        {"a file found through the browse button loads", "m_buttonOK", true, true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        wxString title;
        wxString prompt;
        // Has to exist before the command is chosen, since the dialog is answered by this script
        // while it is open. `shown` then proves that one dialog came up.
        ModalScript script([&](wxDialog& dialog) {
            title = dialog.GetTitle();
            prompt = FindIn<wxStaticText>(dialog, "m_staticTextMessage")->GetLabel();
            EXPECT_TRUE(FindIn<wxWindow>(dialog, "m_textCtrlInput")->IsShown());
            if (answer.browse)
                ClickButton(dialog, "m_buttonBrowse");
            ClickButton(dialog, answer.button);
        });
        ChooseFromPopup(0, 1, 0);
        EXPECT_EQ(script.shown, 1);
        EXPECT_EQ(title, "Select binary file");
        // The language module's texts for this question.
        EXPECT_EQ(prompt, "Binary File");
        if (!answer.loads) {
            // Gives a load started by mistake time to reach the grid before the old value is
            // checked.
            RunEventLoopFor(200ms);
            EXPECT_EQ(m_eeprom->GetCellValue(0, 0), "11");
            continue;
        }
        // Checked in the loading case, as the Ok case without browsing never opens the chooser.
        EXPECT_EQ(chooserTitle, "Select Config File");
        // The load is waited for through the event loop and not assumed to be finished when the
        // popup command returns.
        ASSERT_TRUE(RunEventLoopUntil([&] { return m_eeprom->GetCellValue(0, 0) == "A0"; }, 20s));
        EXPECT_EQ(m_eeprom->GetNumberRows(), 2);
        EXPECT_EQ(m_eeprom->GetCellValue(1, 3), "B3");
        EXPECT_TRUE(m_eeprom->GetCellValue(1, 4).empty());
        EXPECT_EQ(Job().ProgramEEPROMData.size(), 2u);
    }
    m_frame->SetFileChooserFunction(savedChooser);
    EXPECT_TRUE(m_boxes.empty());
}

// Adds the descriptions under tests/data/catalogue/window to the QZ8 family
// of the scratch installation while it lives, and reloads the catalogue.
class ExtraDescriptions {
public:
    // Keeps the original product list for the destructor, writes the scrambled descriptions, then
    // the extended list, and selects last, so that the catalogue finds both on disk. Each
    // temporary wxFile closes at the end of its statement, before the reload.
    ExtraDescriptions()
    {
        wxFile(m_listPath).ReadAll(&m_listText);
        wxString list = m_listText;
        for (const char* stem : kStems) {
            // Scrambled, as the installation holds descriptions.
            std::string bytes = ReadTestData(std::string("catalogue/window/") + stem + ".ini");
            ApplyDescriptionKey(bytes.data(), bytes.size());
            wxFile(GetDeviceDir() + "QZ8/" + stem + ".dvc", wxFile::write)
                .Write(bytes.data(), bytes.size());
            list += wxString::Format("%s = %s\n", stem, stem);
        }
        wxFile(m_listPath, wxFile::write).Write(list);
        DeviceCatalogue::GetInstance().Select("extra descriptions", wxString());
    }
    // Restores the list before removing the files it named, then reloads so the catalogue no
    // longer offers the extra devices.
    ~ExtraDescriptions()
    {
        wxFile(m_listPath, wxFile::write).Write(m_listText);
        for (const char* stem : kStems)
            wxRemoveFile(GetDeviceDir() + "QZ8/" + stem + ".dvc");
        DeviceCatalogue::GetInstance().Select("extra descriptions gone", wxString());
    }

private:
    // Each stem names the .ini under the test data, the .dvc in the installation and the entry in
    // the product list.
    static constexpr const char* kStems[] = {"QZ8E100", "QZ8EHUGE", "QZ8ENOSIZE", "QZ8ENOADDR"};
    const wxString m_listPath = GetDeviceDir() + "QZ8_product_list.ini";
    wxString m_listText;
};

TEST_F(DataPagePopupTest, GenerateTableBuildsWholeRowsOrRefusesADataMemoryItCannotBuild)
{
    // Has to outlive each selection of an extra device below, as its destructor removes their
    // files.
    ExtraDescriptions descriptions;
    struct Case {
        const char* device;
        const char* refusal;
    };
    const Case cases[] = {
        {"QZ8EHUGE", "Error: The EEPROM Size error."},
        {"QZ8ENOSIZE", "Error: The EEPROM Size error."},
        {"QZ8ENOADDR", "Error: The EEPROM address error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        m_frame->Manager().SelectDevice(c.device);
        // Makes sure the intended description is the current one; otherwise a refusal could come
        // from another device's data.
        ASSERT_EQ(DeviceCatalogue::GetInstance().GetCurrentDescription().core.deviceName, c.device);
        m_device->ChangeValue(c.device);
        // Compared after the refusal: neither the job's table nor the two rows in the grid may
        // have changed.
        const SharedRows before = Job().ProgramEEPROMData;
        m_boxes.clear();
        // Item 2, labelled "Add Row" in English, is the command that generates the table.
        ChooseFromPopup(0, 0, 2);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], c.refusal);
        EXPECT_EQ(Job().ProgramEEPROMData, before);
        EXPECT_EQ(m_eeprom->GetNumberRows(), 2);
    }

    // 100 bytes make six whole rows; the four bytes left over are dropped.
    m_frame->Manager().SelectDevice("QZ8E100");
    m_device->ChangeValue("QZ8E100");
    m_boxes.clear();
    ChooseFromPopup(1, 0, 2);
    EXPECT_TRUE(m_boxes.empty());
    // 100 / 16 is 6 with 4 left over. The result replaces the two old rows, whichever row was
    // clicked.
    ASSERT_EQ(m_eeprom->GetNumberRows(), 6);
    ASSERT_EQ(Job().ProgramEEPROMData.size(), 6u);
    // Row 5 starts at 0x08100000 + 5 * 16 = 0x08100050. The job stores the generated address
    // without the 0x prefix, while the grid's label shows it.
    EXPECT_EQ(Job().ProgramEEPROMData[5].address, "08100050");
    EXPECT_EQ(Job().ProgramEEPROMData[5].bytes.size(), 16u);
    EXPECT_EQ(m_eeprom->GetRowLabelValue(5), "0x08100050");
    // A generated row has sixteen entries, but they are empty texts, to be filled in by the user.
    EXPECT_TRUE(m_eeprom->GetCellValue(0, 0).empty());
    // Leaves the extra device while its description still exists; `descriptions` is destroyed
    // right after this.
    m_frame->Manager().SelectDevice(kDevice);
}

TEST_F(DataPagePopupTest, ReloadingAViewShowsTheJobAsItStandsNow)
{
    auto* flash = FindIn<wxGrid>(*m_frame, "m_gridFlash");
    auto* options = FindIn<wxPropertyGridManager>(*m_frame, "m_propertyGridOptions");
    auto* flashBox = FindIn<wxCheckBox>(*m_frame, "m_checkBoxFlash");
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(options, nullptr);
    ASSERT_NE(flashBox, nullptr);
    // Copy of the whole record, because the changes of all four cases stay in the job until the
    // end of the test.
    const ProgramConfigRecord saved = Job();
    // Fills the option grid first, so that the BROWNOUT property exists when the Options case
    // looks it up before its reload.
    m_frame->ShowOptionTable(Job(), false);

    // An option row is found by name and not by address; its stored text "S:1" has to appear in
    // the grid as "2.1 V".
    ShapeData brownout;
    brownout.name = "BROWNOUT";
    brownout.bytes = {"S:1"};
    // `change` alters the job alone and `shown` reads what the window displays, so calling `shown`
    // before and after the reload isolates the effect of RefreshDataView.
    struct Case {
        const char* what;
        IEngineWindow::DataView view;
        std::function<void(ProgramConfigRecord&)> change;
        std::function<wxString()> shown;
        const char* expected;
    };
    // The Settings case sets the job to the opposite of the check box, so the two differ before
    // the reload whatever state the box was in.
    const Case cases[] = {
        {"Flash", IEngineWindow::DataView::Flash,
         [](ProgramConfigRecord& job) {
             job.ProgramFlashData = SharedRows{Line("0x08000000", {"5A", "A5"})};
         },
         [&] { return flash->GetCellValue(0, 1); }, "A5"},
        {"EEPROM", IEngineWindow::DataView::Eeprom,
         [](ProgramConfigRecord& job) {
             // The middle row has no bytes: C3 must still appear in grid row 2, which shows that
             // an empty row keeps its place.
             job.ProgramEEPROMData = SharedRows{Line("0x08100000", {"01"}), Line("0x08100010", {}),
                                                Line("0x08100020", {"03", "C3"})};
         },
         [&] { return m_eeprom->GetCellValue(2, 1); }, "C3"},
        {"Options", IEngineWindow::DataView::Options,
         [&](ProgramConfigRecord& job) { job.ProgramOptionsData = {brownout}; },
         [&] { return options->GetProperty("BROWNOUT")->GetValueAsString(); }, "2.1 V"},
        {"Settings", IEngineWindow::DataView::Settings,
         [&](ProgramConfigRecord& job) { job.MemorySelectFlash = !flashBox->GetValue(); },
         [&] { return flashBox->GetValue() == Job().MemorySelectFlash ? "same" : "other"; },
         "same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(Job());
        EXPECT_NE(c.shown(), c.expected) << "shown before the reload";
        const int logLength = m_log->GetLength();
        // Called through the interface that the engine itself uses to reach the window.
        static_cast<IEngineWindow*>(m_frame)->RefreshDataView(c.view);
        EXPECT_EQ(c.shown(), c.expected);
        EXPECT_EQ(m_log->GetLength(), logLength) << "a reload writes no log line";
    }
    EXPECT_EQ(m_eeprom->GetNumberRows(), 3) << "the grid follows the job's row count";

    // The job is restored first, since the Show calls after it draw from it. The EEPROM grid is
    // left to TearDown.
    Job() = saved;
    m_frame->ShowSettings(Job());
    m_frame->ShowOptionTable(Job(), false);
    m_frame->ShowFlashData(SharedRows());
}

} // namespace
