// The main window's widget tree, menus and tool bar as the rest of the program
// addresses them: by name, label and identifier. The generated labels are
// checked on a bare layout object: the running window shows the language
// texts instead (LanguageTest.cpp).

#include "EventLoop.h"
#include "MainFrameBase.h"
#include "ToolIds.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/persist.h>
#include <wx/propgrid/manager.h>
#include <wx/scrolwin.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The generated layout alone, as MainFrameBase builds it, before any language
// text replaces its labels; with every page built unless asked otherwise.
class BareLayout {
public:
    // The frame has no parent and is separate from the running window. With everyPage false the
    // Settings and Data pages stay empty until something builds them, which the tests of late
    // building rely on.
    explicit BareLayout(bool everyPage = true)
        : m_frame(new MainFrameBase(nullptr, wxID_ANY, "Programmer"))
    {
        if (everyPage)
            m_frame->BuildAllPages();
    }
    // Top-level windows are released with Destroy, which takes the child controls along. Pointers
    // from Find are therefore good only while the BareLayout lives.
    ~BareLayout() { m_frame->Destroy(); }
    // A copy would destroy the same frame twice.
    BareLayout(const BareLayout&) = delete;
    BareLayout& operator=(const BareLayout&) = delete;

    MainFrameBase* Frame() const { return m_frame; }
    // Searches this frame only. The running window holds controls of the same names, and an
    // unrestricted search could return one of those.
    wxWindow* Find(const wxString& name) const { return wxWindow::FindWindowByName(name, m_frame); }

private:
    MainFrameBase* m_frame;
};

// Turns a class check into a plain function, so a table row can carry it as a pointer. Derived
// classes pass as well, and null gives false.
template <typename Control>
bool Is(wxWindow* window)
{
    return dynamic_cast<Control*>(window) != nullptr;
}

// What the user reads on a control: an entry's text, otherwise its label.
wxString ShownText(wxWindow* window)
{
    // wxTextEntry is not derived from wxWindow but is a second base of text controls and combo
    // boxes, so only a dynamic_cast can get from one to the other.
    if (auto* entry = dynamic_cast<wxTextEntry*>(window))
        return entry->GetValue();
    return window->GetLabel();
}

// Starts at the parent, so a window does not lie within itself, and accepts any depth. A control
// nested in several panels passes for each of them: m_gridFlash lies within m_panelFlash, but also
// within m_notebookData and m_panelData.
bool LiesWithin(wxWindow* window, const wxString& ancestorName)
{
    for (wxWindow* parent = window->GetParent(); parent; parent = parent->GetParent()) {
        if (parent->GetName() == ancestorName)
            return true;
    }
    return false;
}

// One expected control. An empty text is still compared; only null skips the text check.
struct ControlRow {
    const char* name;
    // An instance of Is, such as Is<wxGauge>, asked about the control found under the name.
    bool (*isKind)(wxWindow*);
    const char* within; // the page (or other window) that holds it
    const char* text;   // label or entry text at start; null: not a text control
};

// What the value labels show in the bare layout; the longer one belongs to the option values.
const char* const kDash = "--------------";
const char* const kLongDash = "------------------------";

// Serves two tests: the one on names, classes, places and texts, and the one that counts the check
// boxes. A check box row added here also changes the count expected there.
const std::vector<ControlRow> kControls = {
    {"m_simpleBookProg", Is<wxSimplebook>, "MainFrameBase", nullptr},
    {"m_gaugeProgress", Is<wxGauge>, "MainFrameBase", nullptr},
    {"m_statusBar", Is<wxStatusBar>, "MainFrameBase", nullptr},
    {"m_toolBar", Is<wxToolBar>, "MainFrameBase", nullptr},
    // Home page
    {"m_panelHome", Is<wxPanel>, "m_simpleBookProg", nullptr},
    {"m_staticTextUserConfig", Is<wxStaticText>, "m_panelHome", "User Config:"},
    {"m_comboBoxUserConfig", Is<wxComboBox>, "m_panelHome", ""},
    {"m_buttonSelectConfig", Is<wxButton>, "m_panelHome", "..."},
    {"m_staticTextDevice", Is<wxStaticText>, "m_panelHome", "Device :"},
    {"m_staticTextDeviceId", Is<wxStaticText>, "m_panelHome", "Device ID :"},
    {"m_staticTextRevisionId", Is<wxStaticText>, "m_panelHome", "Revision ID :"},
    {"m_staticTextFlashSize", Is<wxStaticText>, "m_panelHome", "Flash Size :"},
    {"m_staticTextDeviceValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextDeviceIdValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextRevisionIdValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextFlashSizeValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextSelectedMemory", Is<wxStaticText>, "m_panelHome", "Selected Memory :"},
    {"m_staticTextOperates", Is<wxStaticText>, "m_panelHome", "Operates :"},
    {"m_staticTextLimitedTimes", Is<wxStaticText>, "m_panelHome", "Limited Times :"},
    {"m_staticTextEncrypt", Is<wxStaticText>, "m_panelHome", "Encrypt :"},
    {"m_staticTextSpecifiedProgram", Is<wxStaticText>, "m_panelHome", "Specified Program :"},
    {"m_staticTextSelectedMemoryValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextOperatesValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextLimitedTimesValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextEncryptValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_staticTextSpecifiedProgramValue", Is<wxStaticText>, "m_panelHome", kDash},
    {"m_scrolledWindowOptions", Is<wxScrolledWindow>, "m_panelHome", nullptr},
    {"m_staticTextOption1", Is<wxStaticText>, "m_scrolledWindowOptions", "Option 1 :"},
    {"m_staticTextOption2", Is<wxStaticText>, "m_scrolledWindowOptions", "Option 2 :"},
    {"m_staticTextOption3", Is<wxStaticText>, "m_scrolledWindowOptions", "Option 3 :"},
    {"m_staticTextOption4", Is<wxStaticText>, "m_scrolledWindowOptions", "Option 4 :"},
    {"m_staticTextOption5", Is<wxStaticText>, "m_scrolledWindowOptions", "Option 5 :"},
    {"m_staticTextOption1Value", Is<wxStaticText>, "m_scrolledWindowOptions", kLongDash},
    {"m_staticTextOption2Value", Is<wxStaticText>, "m_scrolledWindowOptions", kLongDash},
    {"m_staticTextOption3Value", Is<wxStaticText>, "m_scrolledWindowOptions", kLongDash},
    {"m_staticTextOption4Value", Is<wxStaticText>, "m_scrolledWindowOptions", kLongDash},
    {"m_staticTextOption5Value", Is<wxStaticText>, "m_scrolledWindowOptions", kLongDash},
    {"stcwindow", Is<wxStyledTextCtrl>, "m_panelHome", ""},
    // Settings page
    {"m_panelSettings", Is<wxPanel>, "m_simpleBookProg", nullptr},
    {"m_staticTextSettingsDevice", Is<wxStaticText>, "m_panelSettings", "Device:"},
    {"m_comboBoxDevice", Is<wxComboBox>, "m_panelSettings", ""},
    {"m_checkBoxFlash", Is<wxCheckBox>, "m_panelSettings", "Flash"},
    {"m_checkBoxEeprom", Is<wxCheckBox>, "m_panelSettings", "EEPROM(NVR)"},
    {"m_checkBoxOptions", Is<wxCheckBox>, "m_panelSettings", "Options"},
    {"m_checkBoxBlankCheck", Is<wxCheckBox>, "m_panelSettings", "Blank Check"},
    {"m_checkBoxProgram", Is<wxCheckBox>, "m_panelSettings", "Program"},
    {"m_checkBoxVerify", Is<wxCheckBox>, "m_panelSettings", "Verify"},
    {"m_staticTextEraseType", Is<wxStaticText>, "m_panelSettings", "EraseType:"},
    {"m_comboBoxEraseType", Is<wxComboBox>, "m_panelSettings", "Erase Null"},
    {"m_checkBoxProgramTimes", Is<wxCheckBox>, "m_panelSettings", "Program Times"},
    {"m_textCtrlProgramTimes", Is<wxTextCtrl>, "m_panelSettings", ""},
    {"m_checkBoxEncrypt", Is<wxCheckBox>, "m_panelSettings", "Encrypt"},
    {"m_checkBoxSpecifiedEnable", Is<wxCheckBox>, "m_panelSettings", "Enable"},
    {"m_staticTextSpecifiedAddress", Is<wxStaticText>, "m_panelSettings", "Address:"},
    {"m_comboBoxSpecifiedAddress", Is<wxComboBox>, "m_panelSettings", ""},
    {"m_staticTextSpecifiedData", Is<wxStaticText>, "m_panelSettings", "Data:"},
    {"m_textCtrlSpecifiedData", Is<wxTextCtrl>, "m_panelSettings", ""},
    {"m_checkBoxSpecifiedIncrease", Is<wxCheckBox>, "m_panelSettings", "Increase"},
    // Data page
    {"m_panelData", Is<wxPanel>, "m_simpleBookProg", nullptr},
    {"m_notebookData", Is<wxNotebook>, "m_panelData", nullptr},
    {"m_panelFlash", Is<wxPanel>, "m_notebookData", nullptr},
    {"m_comboBoxFlashFile", Is<wxComboBox>, "m_panelFlash", ""},
    {"m_buttonFlashFile", Is<wxButton>, "m_panelFlash", "..."},
    {"m_gridFlash", Is<wxGrid>, "m_panelFlash", nullptr},
    {"m_panelEeprom", Is<wxPanel>, "m_notebookData", nullptr},
    {"m_choiceEeprom", Is<wxChoice>, "m_panelEeprom", nullptr},
    {"m_gridEeprom", Is<wxGrid>, "m_panelEeprom", nullptr},
    {"m_panelOptions", Is<wxPanel>, "m_notebookData", nullptr},
    {"m_propertyGridOptions", Is<wxPropertyGridManager>, "m_panelOptions", nullptr},
    {"m_buttonRead", Is<wxButton>, "m_panelData", "Read"},
    {"m_buttonWrite", Is<wxButton>, "m_panelData", "Write"},
};

// Uses two windows for each row. Name, class and place are checked on the control FindControl
// returns, the text on the bare layout, since a language replaces the generated labels in the
// running window.
TEST(MainWindowLayout, EveryControlHasItsNameClassPlaceAndStartingText)
{
    const BareLayout layout;
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        // Asked for as a plain wxWindow, so a control of the wrong class is still found and is
        // reported by the class check instead of as missing.
        wxWindow* control = FindControl<wxWindow>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(row.isKind(control));
        EXPECT_TRUE(LiesWithin(control, row.within)) << "not inside " << row.within;
        if (row.text) {
            wxWindow* generated = layout.Find(row.name);
            ASSERT_NE(generated, nullptr);
            EXPECT_EQ(ShownText(generated), row.text);
        }
    }
}

// Start-up builds the Home page only. The others are built, whole and laid
// out over the page, the first time they show, and once.
TEST(MainWindowLayout, SettingsAndDataPagesAreBuiltWhenFirstShown)
{
    // Passing false is essential: with every page built in the constructor there would be no first
    // showing to observe.
    const BareLayout layout(false);
    auto* book = dynamic_cast<wxSimplebook*>(layout.Find("m_simpleBookProg"));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 3u);
    // The frame has to be on screen for its pages to be shown and given their real sizes.
    layout.Frame()->Show();
    // A page is judged by its first and last control: if both exist and fit, the page was built to
    // its end.
    struct LazyPage {
        size_t index;
        const char* panel;
        const char* first;
        const char* last;
    };
    for (const LazyPage& page :
         {LazyPage{1, "m_panelSettings", "m_staticTextSettingsDevice", "m_checkBoxLogOperations"},
          LazyPage{2, "m_panelData", "m_notebookData", "m_buttonWrite"}}) {
        SCOPED_TRACE(page.panel);
        wxWindow* panel = layout.Find(page.panel);
        // The empty panel is in the book from the start, so the page count and indices do not
        // change when its controls are built.
        ASSERT_EQ(book->GetPage(page.index), panel);
        EXPECT_TRUE(panel->GetChildren().empty()) << "built before it showed";
        EXPECT_EQ(layout.Find(page.first), nullptr);

        book->SetSelection(page.index);
        // Gives pending layout and paint events a chance to run before sizes and positions are
        // measured.
        RunEventLoopFor(50ms);
        wxWindow* first = layout.Find(page.first);
        wxWindow* last = layout.Find(page.last);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        // The Home page was laid out at start-up and so gives the size a full page must have. A
        // page left at its initial size would differ.
        EXPECT_EQ(panel->GetSize(), layout.Find("m_panelHome")->GetSize());
        for (wxWindow* control : {first, last}) {
            // Goes through screen coordinates because GetPosition is relative to a control's own
            // parent, and a control may sit deeper than directly on the panel.
            const wxRect within(panel->ScreenToClient(control->GetScreenPosition()),
                                control->GetSize());
            EXPECT_TRUE(wxRect(panel->GetClientSize()).Contains(within)) << control->GetName();
            // Being inside the panel is not enough, since a control without any extent could pass
            // that check and still be invisible.
            EXPECT_GT(control->GetSize().x, 0) << control->GetName();
            EXPECT_GT(control->GetSize().y, 0) << control->GetName();
        }

        const size_t children = panel->GetChildren().size();
        // Leaves the page and comes back to provoke a second build. The same pointer shows that
        // the control was not replaced, and the same number of children that no second set was
        // added beside it.
        book->SetSelection(0);
        book->SetSelection(page.index);
        EXPECT_EQ(layout.Find(page.first), first) << "built again";
        EXPECT_EQ(panel->GetChildren().size(), children);
        // The next page has to be entered from Home too, as its controls must not exist before it
        // is selected.
        book->SetSelection(0);
    }
}

// A page built behind the shown one, as a loaded job builds it, takes no
// focus: the notebook selecting its first page must not pull it there.
TEST(MainWindowLayout, BuildingAPageBehindTheShownOneLeavesTheFocusWhereItWas)
{
    const BareLayout layout(false);
    // A window that is not shown cannot hold the focus, so the frame must be visible before
    // SetFocus.
    layout.Frame()->Show();
    wxWindow* typing = layout.Find("m_comboBoxUserConfig");
    ASSERT_NE(typing, nullptr);
    typing->SetFocus();
    RunEventLoopFor(50ms);
    // Without this the final check would mean little: the focus must really be on the combo box
    // before the pages are built.
    ASSERT_EQ(wxWindow::FindFocus(), typing);
    // Called directly while Home stays selected, so the other pages are built without being shown.
    layout.Frame()->BuildAllPages();
    // A focus change may arrive only through queued events, so these are handled before looking
    // again.
    RunEventLoopFor(50ms);
    EXPECT_EQ(wxWindow::FindFocus(), typing);
}

TEST(MainWindowLayout, FrameIsNamedTitledAndCannotBeMaximised)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "MainFrameBase");
    // The title comes from a temporary bare layout, because the running window shows the one from
    // the settings. The temporary lasts until the end of this statement.
    EXPECT_EQ(BareLayout().Frame()->GetTitle(), "Programmer");
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(frame->HasFlag(wxMINIMIZE_BOX));
    EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
    // The minimum was set before the tool bar took its share of the client area.
    ASSERT_NE(frame->GetToolBar(), nullptr);
    EXPECT_EQ(frame->GetMinClientSize().x, 600);
    // The tool bar's height comes off the client area, so the two must add up to the 400 that was
    // set. With a tool bar 40 pixels high, for example, the minimum client height reads 360.
    EXPECT_EQ(frame->GetMinClientSize().y + frame->GetToolBar()->GetSize().y, 400);
    const wxIconBundle& icons = frame->GetIcons();
    // Stops here if the bundle is empty, as the next line reads the icon at index 0.
    ASSERT_EQ(icons.GetIconCount(), 1u);
    EXPECT_EQ(icons.GetIconByIndex(0).GetSize(), wxSize(24, 24));
}

TEST(MainWindowLayout, EveryCheckBoxStartsUnchecked)
{
    // Counts the boxes really found. Rows of other classes are skipped by the lookup, and without
    // the count a lookup that found nothing would pass unnoticed.
    int checkBoxes = 0;
    for (const ControlRow& row : kControls) {
        if (auto* box = FindControl<wxCheckBox>(row.name)) {
            SCOPED_TRACE(row.name);
            ++checkBoxes;
            EXPECT_FALSE(box->IsChecked());
        }
    }
    // The number of wxCheckBox rows in kControls, six of them from Flash to Verify and four
    // further down. Change it together with the table.
    EXPECT_EQ(checkBoxes, 10);
}

TEST(MainWindowLayout, PagesComeInOrderWithTheirTexts)
{
    struct Page {
        const char* book;
        size_t index;
        const char* panel;
        const char* text;
    };
    // The index is the position in the named book, which the page tools and the late building
    // tests also use: 0 Home, 1 Settings, 2 Data.
    const Page pages[] = {
        {"m_simpleBookProg", 0, "m_panelHome", "Home"},
        {"m_simpleBookProg", 1, "m_panelSettings", "Settings"},
        {"m_simpleBookProg", 2, "m_panelData", "Data"},
        {"m_notebookData", 0, "m_panelFlash", "Flash"},
        {"m_notebookData", 1, "m_panelEeprom", "EEPROM(NVR)"},
        {"m_notebookData", 2, "m_panelOptions", "Options"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.panel);
        // wxBookCtrlBase is the common base of the simple book and the notebook, so one loop
        // covers both.
        auto* book = FindControl<wxBookCtrlBase>(page.book);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->GetPageCount(), 3u);
        // Stops before GetPage is asked for an index that does not exist.
        ASSERT_LT(page.index, book->GetPageCount());
        EXPECT_EQ(book->GetPage(page.index)->GetName(), page.panel);
        EXPECT_EQ(book->GetPageText(page.index), page.text);
    }
}

// Reads the running window as it stands, so a test that changes the page has to go back to Home,
// as the page tool test does with its last step.
TEST(MainWindowLayout, WindowOpensAtHomeWithTheGaugeHidden)
{
    auto* book = FindControl<wxSimplebook>("m_simpleBookProg");
    auto* gauge = FindControl<wxGauge>("m_gaugeProgress");
    ASSERT_NE(book, nullptr);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_FALSE(gauge->IsShown());
    // Progress is therefore given in steps from 0 to 100.
    EXPECT_EQ(gauge->GetRange(), 100);
}

TEST(MainWindowLayout, EraseTypesAreTheFourFixedChoices)
{
    auto* eraseType = FindControl<wxComboBox>("m_comboBoxEraseType");
    ASSERT_NE(eraseType, nullptr);
    // The order counts as well as the texts, since each entry is compared at its own index. The
    // first one is also the selection at start.
    const std::vector<wxString> expected = {"Erase Null", "Erase Chip", "Erase Sectors",
                                            "Erase Bank"};
    ASSERT_EQ(eraseType->GetCount(), expected.size());
    // The counts were asserted equal above, so the index is valid in both lists.
    for (unsigned i = 0; i < expected.size(); ++i)
        EXPECT_EQ(eraseType->GetString(i), expected[i]);
    EXPECT_EQ(eraseType->GetSelection(), 0);
    // Unlike the erase types, the EEPROM choice has no fixed entries and starts empty.
    auto* areas = FindControl<wxChoice>("m_choiceEeprom");
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->GetCount(), 0u);
}

TEST(MainWindowLayout, DataGridsHaveOneLabelledRowOfSixteenColumns)
{
    // The two grids share one shape and differ in one point: Flash is read only, while EEPROM can
    // be edited.
    struct GridRow {
        const char* name;
        bool editable;
    };
    for (const GridRow& row : {GridRow{"m_gridFlash", false}, GridRow{"m_gridEeprom", true}}) {
        SCOPED_TRACE(row.name);
        auto* grid = FindControl<wxGrid>(row.name);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->IsEditable(), row.editable);
        ASSERT_EQ(grid->GetNumberRows(), 1);
        ASSERT_EQ(grid->GetNumberCols(), 16);
        EXPECT_EQ(grid->GetRowLabelValue(0), "0x00000000");
        EXPECT_EQ(grid->GetRowLabelSize(), 100);
        // One hexadecimal digit for each column, so a cell's address is the row label plus the
        // column's digit. Column 10 is labelled "A", which in the first row stands for 0x0000000A.
        const wxString columnLabels = "0123456789ABCDEF";
        for (int column = 0; column < 16; ++column) {
            EXPECT_EQ(grid->GetColLabelValue(column), wxString(columnLabels[column]));
            EXPECT_EQ(grid->GetColSize(column), 40);
        }
    }
}

TEST(MainWindowLayout, OptionsTableHoldsOnlyTheDisabledPlaceholder)
{
    auto* options = FindControl<wxPropertyGridManager>("m_propertyGridOptions");
    ASSERT_NE(options, nullptr);
    // The iterator walks the properties of the grid inside the manager. It must give one property
    // and then be at its end; the assertion below keeps an empty table from being dereferenced.
    wxPropertyGridIterator it = options->GetGrid()->GetIterator();
    ASSERT_FALSE(it.AtEnd());
    wxPGProperty* placeholder = *it;
    EXPECT_EQ(placeholder->GetLabel(), "Option Name");
    EXPECT_EQ(placeholder->GetValueAsString(), "Option Value");
    EXPECT_FALSE(placeholder->IsEnabled());
    EXPECT_TRUE(placeholder->GetHelpString().empty());
    ++it;
    EXPECT_TRUE(it.AtEnd());
}

TEST(MainWindowLayout, FrameAndPageSelectionsAreKeptByThePersistenceManager)
{
    // Find returns null for a window that was never registered, so a non-null result means its
    // state is under the manager's care. What is saved is not looked at here.
    wxPersistenceManager& persistence = wxPersistenceManager::Get();
    EXPECT_NE(persistence.Find(MainFrame::Instance()), nullptr);
    EXPECT_NE(persistence.Find(FindControl<wxSimplebook>("m_simpleBookProg")), nullptr);
    EXPECT_NE(persistence.Find(FindControl<wxNotebook>("m_notebookData")), nullptr);
}

// Menus ----------------------------------------------------------------------

// One entry of a menu: "-" is a separator. `id` is the standard identifier,
// or wxID_ANY for an automatically allocated one.
struct MenuEntry {
    // The label as the layout writes it, with the accelerator after a tab.
    const char* label;
    wxItemKind kind;
    int id;
    // Text for the status bar. Empty means that the layout gives none, which ExpectEntry treats
    // differently for standard identifiers.
    const char* help;
};

// One top-level menu with its direct items only. The contents of the Language submenu have a test
// of their own.
struct MenuRow {
    const char* title;
    std::vector<MenuEntry> entries;
};

// Only the kind is looked at for a separator: ExpectEntry returns before it reaches the other
// fields.
const MenuEntry kSeparator = {"-", wxITEM_SEPARATOR, wxID_SEPARATOR, ""};

// The generated menus, not the ones the user sees. The labels still have their ellipses and
// accelerators, and entries such as "Firmware Update2" are replaced when a language is applied.
// The expected language texts are in LanguageTest.cpp.
const std::vector<MenuRow> kMenus = {
    {"File",
     {{"New Config...\tCtrl+N", wxITEM_NORMAL, wxID_ANY, ""},
      {"Save Config\tCtrl+S", wxITEM_NORMAL, wxID_ANY, ""},
      {"Save Config as...\tCtrl+Shift+S", wxITEM_NORMAL, wxID_ANY, ""},
      kSeparator,
      {"Exit\tAlt+X", wxITEM_NORMAL, wxID_EXIT, "Quit"}}},
    {"View",
     {{"Specific Memory Operate...", wxITEM_NORMAL, wxID_ANY, ""},
      {"Compare Memory Data...", wxITEM_NORMAL, wxID_ANY, ""},
      kSeparator,
      {"Clean Output", wxITEM_NORMAL, wxID_ANY, ""},
      kSeparator,
      {"Language...", wxITEM_NORMAL, wxID_ANY, ""}}},
    {"Tool",
     {{"Connect", wxITEM_NORMAL, wxID_ANY, ""},
      {"Clear Target", wxITEM_NORMAL, wxID_ANY, ""},
      kSeparator,
      {"Use External Power", wxITEM_CHECK, wxID_ANY, ""},
      kSeparator,
      {"Firmware Update2", wxITEM_NORMAL, wxID_ANY, ""},
      kSeparator,
      {"Encrypt Chip", wxITEM_NORMAL, wxID_ANY, ""}}},
    {"Help",
     {{"User Manual...", wxITEM_NORMAL, wxID_HELP, ""},
      {"Check for Updates...", wxITEM_NORMAL, wxID_ANY, ""},
      {"About...", wxITEM_NORMAL, wxID_ABOUT, ""}}},
};

void ExpectEntry(const wxMenuItem* item, const MenuEntry& entry)
{
    SCOPED_TRACE(entry.label);
    // A separator has no label, help or identifier worth comparing, so the check ends here.
    if (entry.kind == wxITEM_SEPARATOR) {
        EXPECT_TRUE(item->IsSeparator());
        return;
    }
    // The toolkit spells accelerators with "+" however they were written.
    wxString label = item->GetItemLabel();
    // Applied to both sides, so "Ctrl-Shift-S" and "Ctrl+Shift+S" compare equal. The price is that
    // a hyphen and a plus elsewhere in a label count as the same too.
    label.Replace("-", "+");
    wxString expected = entry.label;
    expected.Replace("-", "+");
    EXPECT_EQ(label, expected);
    EXPECT_EQ(item->GetKind(), entry.kind);
    // The toolkit gives standard items its own help when the layout gives none.
    if (*entry.help || !wxIsStockID(entry.id)) {
        // Worked through the table: Exit has the help "Quit" and is compared, New Config has none
        // but is not a standard item and must be empty, and User Manual has none under wxID_HELP
        // and is skipped.
        EXPECT_EQ(item->GetHelp(), entry.help);
    }
    if (entry.id == wxID_ANY) {
        // The number itself is handed out at run time and cannot be listed in a table, so only the
        // range is checked.
        EXPECT_GE(item->GetId(), wxID_AUTO_LOWEST) << "an allocated identifier";
        EXPECT_LE(item->GetId(), wxID_AUTO_HIGHEST) << "an allocated identifier";
    } else {
        EXPECT_EQ(item->GetId(), entry.id);
    }
}

TEST(MainWindowLayout, MenusHoldTheirItemsInOrder)
{
    // The running window has its labels translated, so the generated ones can only be seen on a
    // layout of its own.
    const BareLayout layout;
    wxMenuBar* bar = layout.Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Must hold before the loop, which uses the same index for the menu bar and the table.
    ASSERT_EQ(bar->GetMenuCount(), kMenus.size());
    for (size_t m = 0; m < kMenus.size(); ++m) {
        const MenuRow& row = kMenus[m];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(bar->GetMenuLabelText(m), row.title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        // An ASSERT, because the loop below advances through the entries once per item and would
        // run past their end if the menu had more.
        ASSERT_EQ(items.size(), row.entries.size());
        size_t i = 0;
        for (const wxMenuItem* item : items)
            ExpectEntry(item, row.entries[i++]);
    }
}

TEST(MainWindowLayout, LanguageSubMenuHoldsTwoRadioItems)
{
    const BareLayout layout;
    wxMenuBar* bar = layout.Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Menu 1 is View, and Language is its last item. GetLast returns a list node, whose data is
    // the item. An entry added after Language would have to change this line.
    const wxMenuItem* language = bar->GetMenu(1)->GetMenuItems().GetLast()->GetData();
    // Checked first, because GetSubMenu is dereferenced next.
    ASSERT_TRUE(language->IsSubMenu());
    const wxMenuItemList& items = language->GetSubMenu()->GetMenuItems();
    ASSERT_EQ(items.size(), 2u);
    // Chinese at 0 and English at 1 is the order by which the language tests choose and check the
    // current language.
    ExpectEntry(items[0], {"Chinese", wxITEM_RADIO, wxID_ANY, ""});
    ExpectEntry(items[1], {"English", wxITEM_RADIO, wxID_ANY, ""});
}

// Tool bar -------------------------------------------------------------------

struct ToolRow {
    // The name ToolId turns into the identifier; the label below is a separate text and may
    // differ, as with "go_start" and "Start".
    const char* name;
    const char* label;
    const char* shortHelp; // as the English texts set it at start-up
    const char* longHelp;
};

// In tool bar order, which the test relies on because it compares by position. The label and the
// short help can differ for one tool: "Start" has the tool tip "Download".
const std::vector<ToolRow> kTools = {
    {"new_file", "New", "New Config", "New"},
    {"save_file", "Save", "Save Config", "Save"},
    {"connect_plc", "Connect", "Connect", "Connect to Target"},
    {"blank_check", "Check", "Blank Check", "Check"},
    {"erase_file", "Erase", "Erase", "Erase"},
    {"program_file", "Program", "Program", "Program"},
    {"verify_file", "Verify", "Verify", "Verify"},
    {"go_start", "Start", "Download", "Start"},
    {"auto_mode", "Auto", "Automatic", "Program every board placed on the programmer"},
    {"stop_operation", "Stop", "Stop the running operation (Esc)",
     "Stop the running operation after its current block"},
    {"goto_home", "Home", "Home", "Home"},
    {"goto_data", "Datas", "Datas", "Datas"},
    {"goto_settings", "Settings", "Settings", "Settings"},
};

// Works on the running window, so the short helps are the applied English texts. It needs the
// window to be in English, which is why the language tests switch back when they finish.
TEST(MainWindowLayout, ToolsCarryTheirNamedIdentifiersInOrder)
{
    wxToolBar* tools = MainFrame::Instance()->GetToolBar();
    ASSERT_NE(tools, nullptr);
    // Guards the positions used in the loop, and also catches a tool added to the bar but not to
    // the table.
    ASSERT_EQ(tools->GetToolsCount(), kTools.size());
    for (size_t position = 0; position < kTools.size(); ++position) {
        const ToolRow& row = kTools[position];
        SCOPED_TRACE(row.name);
        const wxToolBarToolBase* tool = tools->GetToolByPos(position);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetId(), ToolId(row.name));
        EXPECT_EQ(tool->GetLabel(), row.label);
        EXPECT_EQ(tool->GetShortHelp(), row.shortHelp);
        EXPECT_EQ(tool->GetLongHelp(), row.longHelp);
        // Stop waits for an operation to stop; every other tool is always on.
        EXPECT_EQ(tool->IsEnabled(), std::string(row.name) != "stop_operation");
        // Both bitmaps must have the same size, so a tool does not change its size when it is
        // disabled.
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(24, 24));
        EXPECT_EQ(tool->GetDisabledBitmap().GetSize(), wxSize(24, 24));
    }
}

// Queues the press and returns at once. wxPostEvent takes a copy, so the local event may go out of
// scope, but nothing happens until the caller runs the event loop.
void PressTool(const char* name)
{
    wxToolBar* tools = MainFrame::Instance()->GetToolBar();
    wxCommandEvent press(wxEVT_TOOL, ToolId(name));
    press.SetEventObject(tools);
    wxPostEvent(tools, press);
}

TEST(MainWindowLayout, PageToolsSwitchThePageBook)
{
    auto* book = FindControl<wxSimplebook>("m_simpleBookProg");
    ASSERT_NE(book, nullptr);
    struct PageTool {
        const char* name;
        int page;
    };
    // Each step goes to a page other than the current one, so the book has to move every time.
    // Home comes last and leaves the window as the other tests expect it.
    const PageTool pageTools[] = {{"goto_data", 2}, {"goto_settings", 1}, {"goto_home", 0}};
    for (const PageTool& tool : pageTools) {
        SCOPED_TRACE(tool.name);
        PressTool(tool.name);
        // Runs the loop that delivers the queued press and ends as soon as the page has changed.
        // Two seconds is only the limit after which the step fails.
        EXPECT_TRUE(RunEventLoopUntil([&] { return book->GetSelection() == tool.page; }, 2s));
    }
}

} // namespace
