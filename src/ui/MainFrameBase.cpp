// Layout only: the main window's widget tree, menus and status bar, and the
// connection of every control event to its virtual handler.

#include "MainFrameBase.h"

#include <wx/intl.h>
#include <wx/persist.h>
#include <wx/persist/bookctrl.h>
#include <wx/persist/toplevel.h>
#include <wx/settings.h>

namespace {

// Space in pixels around sizer items, passed together with wxALL. Two neighbours that both use it
// stand 10 pixels apart, since each adds its own 5.
constexpr int kBorder = 5;
// Sixteen columns, so the last digit of an address written in hex picks the column and a row label
// ends in 0. The column headings made in NewDataGrid rely on this.
constexpr int kGridColumns = 16;
// Sixteen columns of 40 pixels plus the 100 pixel row label make a grid 740 pixels wide, and a
// narrower page has to scroll sideways.
constexpr int kGridColumnWidth = 40;
// Room for a row label of the form "0x00000000".
constexpr int kGridRowLabelWidth = 100;
// Least width of the label column in the options summary. A longer translated label still widens
// its column, because AddRow uses this as a minimum and not as a fixed size.
constexpr int kOptionLabelWidth = 60;
// Shown until a real value is set. As the groups are measured at start-up with these dashes in
// place, their length also decides how wide the value columns are at first.
const wxString kEmptySummary = "--------------";
const wxString kEmptyOption = "------------------------";
// Wide enough for the start of a list such as "Blank Check, Program" in a
// window at its first size; the tooltip holds the rest.
constexpr int kSummaryValueMinWidth = 150;

// Labels are never wrapped: a wrap to no width would only measure the text
// once more, on a drawing context made for it, for each label at start-up.
wxStaticText* NewStaticText(wxWindow* parent, const wxString& label, const wxString& name)
{
    // Style 0 leaves out wxST_NO_AUTORESIZE, so a later SetLabel resizes the control to its new
    // text. The surrounding sizer still needs a Layout to move the neighbours.
    return new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, name);
}

// Holds `control` in a slot at least `minWidth` wide. A minimum size on the
// control itself would cut a longer label, such as another language's.
wxSizer* AtLeastWide(wxWindow* control, int minWidth)
{
    // The caller must add the returned sizer to another one, which then owns it. The control stays
    // a child of its own parent window, not of the sizer.
    auto* slot = new wxBoxSizer(wxHORIZONTAL);
    // The -1 leaves the height free, so the slot is as tall as the control.
    slot->SetMinSize(wxSize(minWidth, -1));
    // Proportion 0 keeps the control at its own width at the left of the slot. A 50 pixel label in
    // an 80 pixel slot leaves 30 pixels blank on its right, and a 95 pixel label widens the slot
    // to 95.
    slot->Add(control, 0, wxALIGN_CENTER_VERTICAL, 0);
    return slot;
}

// A combo the user can also type into, as wxCB_READONLY is not set. It is created without entries.
wxComboBox* NewEditableCombo(wxWindow* parent, const wxString& name)
{
    // Without wxTE_PROCESS_ENTER the control sends no wxEVT_TEXT_ENTER, and the Enter handlers
    // connected further down would never run.
    return new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          nullptr, wxTE_PROCESS_ENTER, wxDefaultValidator, name);
}

wxCheckBox* NewCheckBox(wxWindow* parent, const wxString& label, const wxString& name)
{
    // The window name repeats the member's name, so the control can be found with FindWindow by
    // name as well as through its pointer.
    return new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

// Base for the text buttons and, through NewBrowseButton, the small ones. With the default size
// the button is as large as its label needs.
wxButton* NewFaceButton(wxWindow* parent, const wxString& label, const wxString& name,
                        const wxSize& size = wxDefaultSize, long style = 0)
{
    auto* button = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, size, style,
                                wxDefaultValidator, name);
    // The frame and the options page use a different system colour as their background, so the
    // button's face colour is set explicitly.
    button->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    return button;
}

// The small browse buttons: at their fixed size the theme's usual padding
// would leave no room for the dots.
wxButton* NewBrowseButton(wxWindow* parent, const wxString& name, const wxSize& size)
{
    // wxBU_EXACTFIT drops the theme's minimum button size, so the button can be as small as the
    // size passed in.
    return NewFaceButton(parent, "...", name, size, wxBU_EXACTFIT);
}

// Controls placed in the group should be children of its static box, so callers fetch
// GetStaticBox() and pass that as the parent. The sizer owns the box and deletes it with itself.
wxStaticBoxSizer* NewGroup(wxWindow* parent, int orientation)
{
    return new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, wxEmptyString), orientation);
}

// A summary value that can grow long (a list of operations): in a narrow
// window it ends in an ellipsis instead of pushing the group beside it out of
// sight. Its column must grow and the value fill it.
wxStaticText* NewSummaryValue(wxWindow* parent, const wxString& name)
{
    auto* text = new wxStaticText(parent, wxID_ANY, kEmptySummary, wxDefaultPosition, wxDefaultSize,
                                  wxST_ELLIPSIZE_END, name);
    // The explicit minimum replaces the text's own width in the layout. Without it a long value
    // would claim its full width, and the ellipsis would not appear.
    text->SetMinSize(wxSize(kSummaryValueMinWidth, -1));
    return text;
}

// A label and its value side by side in a two-column group.
void AddRow(wxFlexGridSizer* columns, wxStaticText* label, wxStaticText* value,
            int labelMinWidth = -1)
{
    // With the default of -1 the slot sets no minimum, and the label column is simply as wide as
    // its longest label.
    columns->Add(AtLeastWide(label, labelMinWidth), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A value that ellipsizes fills its cell, so it uses the room there is.
    const bool fills = (value->GetWindowStyleFlag() & wxST_ELLIPSIZE_END) != 0;
    // wxEXPAND and wxALIGN_CENTER_VERTICAL come from different enumerations, so both are cast to
    // int to give the conditional a single type. A plain value is centred beside its label, while
    // one made by NewSummaryValue is stretched over the cell.
    columns->Add(value, 0, (fills ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL)) | wxALL, kBorder);
}

// Builds a hex view with a single placeholder row. Rows for real data have to be added by whoever
// fills the grid, and the column headings set here stay valid for them.
wxGrid* NewDataGrid(wxWindow* parent, const wxString& name, bool editable)
{
    auto* grid = new wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
    // This must come before the column and row calls below, because they act on the table it
    // creates. It may be called only once per grid.
    grid->CreateGrid(1, kGridColumns);
    // Sets whether the user can edit cells. Code can change cell values in either case.
    grid->EnableEditing(editable);
    grid->EnableGridLines(true);
    // Turns off resizing by dragging the grid lines between cells. Dragging in the label areas is
    // a separate setting that is left alone.
    grid->EnableDragGridSize(false);
    grid->SetMargins(0, 0);
    for (int column = 0; column < kGridColumns; ++column) {
        grid->SetColSize(column, kGridColumnWidth);
        // The heading is the column number as one hex digit: column 9 gives "9", column 10 gives
        // "A" and column 15 gives "F".
        grid->SetColLabelValue(column, wxString::Format("%X", column));
    }
    grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    grid->SetRowLabelSize(kGridRowLabelWidth);
    grid->SetRowLabelValue(0, "0x00000000");
    grid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTER);
    grid->UseNativeColHeader(false);
    grid->SetDefaultCellAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    return grid;
}

} // namespace

// Builds the frame in an order that matters: pages and gauge, then menus and status bar, then
// sizing, then the restored geometry, and the event handlers last. Only Home gets its controls
// here; Settings and Data are empty panels until an Ensure method fills them, so their control
// pointers must not be used before that.
MainFrameBase::MainFrameBase(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, "MainFrameBase")
{
    // Default sizes mean no limits. The real minimum is set further down, once the contents exist.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));

    auto* frameColumn = new wxBoxSizer(wxVERTICAL);

    m_simpleBookProg =
        new wxSimplebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "m_simpleBookProg");
    // Pages are numbered in the order they are added: Home is 0, Settings 1 and Data 2. Home comes
    // first, so the book shows it although no page asks to be selected.
    CreateHomePage();
    m_panelSettings = AddLazyPage("m_panelSettings", _("Settings"));
    m_panelData = AddLazyPage("m_panelData", _("Data"));
    frameColumn->Add(m_simpleBookProg, 1, wxEXPAND, 0);

    auto* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
    // The range is 100, so values passed to SetValue must lie between 0 and 100.
    m_gaugeProgress = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                                  wxGA_HORIZONTAL, wxDefaultValidator, "m_gaugeProgress");
    m_gaugeProgress->SetValue(0);
    gaugeRow->Add(m_gaugeProgress, 1, wxEXPAND | wxALL, kBorder);
    frameColumn->Add(gaugeRow, 0, wxEXPAND, 0);

    CreateMenus();
    m_statusBar = CreateStatusBar(1, wxSTB_SIZEGRIP, wxID_ANY, "m_statusBar");

    SetSizer(frameColumn);
    // Applies to the client area, so the title bar and window borders come on top of the 600 by
    // 400 pixels.
    SetMinClientSize(wxSize(600, 400));
    Layout();
    // Sizes the window to its contents, and Centre then places it using that size. Both must
    // precede RegisterPersistence, or they would overwrite the geometry restored from the last
    // session.
    frameColumn->Fit(this);
    Centre(wxBOTH);
    RegisterPersistence();

    // Connected last, so events raised while the window is built and restored do not reach the
    // handlers. The derived part of the object is not constructed yet at this point, and a handler
    // called now could not run its override.
    ConnectFrameHandlers(true);
}

// Disconnects before the child windows go. They are destroyed later by the wxWidgets base classes,
// and an event they raise then would otherwise call a handler on an object whose derived part is
// already gone.
MainFrameBase::~MainFrameBase()
{
    // Null means the Data page was never built and has no controls to disconnect. EnsureDataPage
    // uses the same pointer as its mark.
    if (m_notebookData)
        ConnectDataHandlers(false);
    // The same test for the Settings page, with the mark used by EnsureSettingsPage.
    if (m_checkBoxFlash)
        ConnectSettingsHandlers(false);
    ConnectFrameHandlers(false);
}

// Pages built on first show -------------------------------------------------

wxPanel* MainFrameBase::AddLazyPage(const wxString& name, const wxString& label)
{
    // Adds a bare panel that reserves a place and an index in the book. ConnectFrameHandlers later
    // binds its wxEVT_SHOW, and the first time the book shows the panel, OnLazyPageShown has its
    // controls built.
    auto* page = new wxPanel(m_simpleBookProg, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, name);
    // Empty, it asks for no room: the window is sized by the pages built.
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    // Not selected, so adding the page does not replace the one on view.
    m_simpleBookProg->AddPage(page, label, false);
    return page;
}

// Both lazy panels share this handler. It may run on each showing, because the Ensure methods
// return at once when their page already exists.
void MainFrameBase::OnLazyPageShown(wxShowEvent& event)
{
    // Lets other handlers and the default processing see the event too.
    event.Skip();
    // wxEVT_SHOW is also sent when a window is hidden, and leaving a page must not build it.
    if (!event.IsShown())
        return;
    if (event.GetEventObject() == m_panelSettings)
        EnsureSettingsPage();
    else if (event.GetEventObject() == m_panelData)
        EnsureDataPage();
}

// The book has already given the empty page its size: the new controls are
// laid out in it, and the book and window learn what room the page needs.
void MainFrameBase::EnsureSettingsPage()
{
    // The first checkbox of the page doubles as the mark that the page is built, so it has to be
    // null until CreateSettingsPage runs.
    if (m_checkBoxFlash)
        return;
    CreateSettingsPage();
    // The book's remembered best size was worked out with an empty page and would be too small
    // now.
    m_simpleBookProg->InvalidateBestSize();
    // Connected after the controls have their starting values and before the hook. Text that the
    // hook puts in with SetValue therefore raises wxEVT_TEXT and reaches the handlers, while
    // ChangeValue would not.
    ConnectSettingsHandlers(true);
    OnSettingsPageBuilt();
}

void MainFrameBase::EnsureDataPage()
{
    // The pointer is set early in CreateDataPage, so a second call arriving while the page is
    // still being built also returns here.
    if (m_notebookData)
        return;
    // A notebook focuses the page it selects. Built behind the shown page, or
    // while it is being shown, the page must leave the focus where it was:
    // while the page is disabled none of its controls can take it.
    wxWindow* const focused = FindFocus();
    // Must stay in force until the notebook's saved page has been restored, since that too can
    // select a page. Enable follows only after RegisterAndRestore.
    m_panelData->Disable();
    CreateDataPage();
    m_simpleBookProg->InvalidateBestSize();
    // The Data notebook's page outlives a restart; it is restored before the
    // handlers are connected, as at a start that built every page.
    wxPersistenceManager::Get().RegisterAndRestore(m_notebookData);
    m_panelData->Enable();
    // Gives the focus back only if it has moved. FindFocus returns null when no window of the
    // application had the focus, and then there is nothing to return it to.
    if (focused && FindFocus() != focused)
        focused->SetFocus();
    // From here a change of tab or an edit reaches the handlers. The tab selected during building
    // and restoring did not, so code that depends on the current tab must read it in
    // OnDataPageBuilt or later.
    ConnectDataHandlers(true);
    OnDataPageBuilt();
}

// For code that needs the controls of both pages whether or not the user has opened them. It can
// be called repeatedly, and pages already built are left as they are.
void MainFrameBase::BuildAllPages()
{
    EnsureSettingsPage();
    EnsureDataPage();
}

// Home page -----------------------------------------------------------------

void MainFrameBase::CreateHomePage()
{
    // The panel is the book page. The groups create their controls inside their own static boxes,
    // and the panel is the parent of those boxes.
    m_panelHome = new wxPanel(m_simpleBookProg, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL, "m_panelHome");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreateUserConfigGroup(), 0, wxEXPAND | wxALL, kBorder);

    auto* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    // The job's summary takes what room is left: its values shorten with an
    // ellipsis, the device's and the options' cannot.
    summaryRow->Add(CreateDeviceGroup(), 0, wxEXPAND | wxALL, kBorder);
    summaryRow->Add(CreateConfigSummaryGroup(), 1, wxEXPAND | wxALL, kBorder);
    summaryRow->Add(CreateOptionSummaryGroup(), 0, wxEXPAND | wxALL, kBorder);
    // This row and the output group both have proportion 1, while the config row above keeps its
    // natural height. If 500 pixels remain, each gets 250, unless one of them needs more as its
    // minimum.
    column->Add(summaryRow, 1, wxEXPAND, 0);

    column->Add(CreateOutputGroup(), 1, wxEXPAND | wxALL, kBorder);
    m_panelHome->SetSizer(column);
    m_panelHome->Layout();
    // Gives the panel the size its contents need before it joins the book, whose own size is
    // derived from its pages.
    column->Fit(m_panelHome);
    m_simpleBookProg->AddPage(m_panelHome, _("Home"), false);
}

// Label, path box and browse button in one row. Only the combo has a proportion, so it takes the
// extra width when the window grows.
wxSizer* MainFrameBase::CreateUserConfigGroup()
{
    wxStaticBoxSizer* group = NewGroup(m_panelHome, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_staticTextUserConfig = NewStaticText(box, _("User Config:"), "m_staticTextUserConfig");
    group->Add(AtLeastWide(m_staticTextUserConfig, 80), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);

    m_comboBoxUserConfig = NewEditableCombo(box, "m_comboBoxUserConfig");
    group->Add(m_comboBoxUserConfig, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_buttonSelectConfig = NewBrowseButton(box, "m_buttonSelectConfig", wxSize(26, 26));
    group->Add(m_buttonSelectConfig, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

// Seven label and value rows about the chip. These values have no ellipsis, so the group is as
// wide as its longest text and squeezes the job summary beside it.
wxSizer* MainFrameBase::CreateDeviceGroup()
{
    wxStaticBoxSizer* group = NewGroup(m_panelHome, wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    // Zero rows means the grid grows by one row for every two items added. The gaps are 0 because
    // AddRow brings its own borders.
    auto* columns = new wxFlexGridSizer(0, 2, 0, 0);

    m_staticTextDevice = NewStaticText(box, _("Device :"), "m_staticTextDevice");
    m_staticTextDeviceValue = NewStaticText(box, kEmptySummary, "m_staticTextDeviceValue");
    AddRow(columns, m_staticTextDevice, m_staticTextDeviceValue);

    m_staticTextDeviceId = NewStaticText(box, _("Device ID :"), "m_staticTextDeviceId");
    m_staticTextDeviceIdValue = NewStaticText(box, kEmptySummary, "m_staticTextDeviceIdValue");
    AddRow(columns, m_staticTextDeviceId, m_staticTextDeviceIdValue);

    m_staticTextRevisionId = NewStaticText(box, _("Revision ID :"), "m_staticTextRevisionId");
    m_staticTextRevisionIdValue = NewStaticText(box, kEmptySummary, "m_staticTextRevisionIdValue");
    AddRow(columns, m_staticTextRevisionId, m_staticTextRevisionIdValue);

    m_staticTextFlashAddress = NewStaticText(box, _("Flash Address :"), "m_staticTextFlashAddress");
    m_staticTextFlashAddressValue =
        NewStaticText(box, kEmptySummary, "m_staticTextFlashAddressValue");
    AddRow(columns, m_staticTextFlashAddress, m_staticTextFlashAddressValue);

    m_staticTextFlashSize = NewStaticText(box, _("Flash Size :"), "m_staticTextFlashSize");
    m_staticTextFlashSizeValue = NewStaticText(box, kEmptySummary, "m_staticTextFlashSizeValue");
    AddRow(columns, m_staticTextFlashSize, m_staticTextFlashSizeValue);

    m_staticTextEepromAddress =
        NewStaticText(box, _("EEPROM Address :"), "m_staticTextEepromAddress");
    m_staticTextEepromAddressValue =
        NewStaticText(box, kEmptySummary, "m_staticTextEepromAddressValue");
    AddRow(columns, m_staticTextEepromAddress, m_staticTextEepromAddressValue);

    m_staticTextEepromSize = NewStaticText(box, _("EEPROM Size :"), "m_staticTextEepromSize");
    m_staticTextEepromSizeValue = NewStaticText(box, kEmptySummary, "m_staticTextEepromSizeValue");
    AddRow(columns, m_staticTextEepromSize, m_staticTextEepromSizeValue);

    group->Add(columns, 1, wxEXPAND, 0);
    return group;
}

// Built like the device group, but with values from NewSummaryValue, which shorten when room is
// short.
wxSizer* MainFrameBase::CreateConfigSummaryGroup()
{
    wxStaticBoxSizer* group = NewGroup(m_panelHome, wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    auto* columns = new wxFlexGridSizer(0, 2, 0, 0);
    // Lets the value column take the spare width. Without it the values would stay at their
    // minimum width even in a wide window.
    columns->AddGrowableCol(1);

    m_staticTextSelectedMemory =
        NewStaticText(box, _("Selected Memory :"), "m_staticTextSelectedMemory");
    m_staticTextSelectedMemoryValue = NewSummaryValue(box, "m_staticTextSelectedMemoryValue");
    AddRow(columns, m_staticTextSelectedMemory, m_staticTextSelectedMemoryValue);

    m_staticTextOperates = NewStaticText(box, _("Operates :"), "m_staticTextOperates");
    m_staticTextOperatesValue = NewSummaryValue(box, "m_staticTextOperatesValue");
    AddRow(columns, m_staticTextOperates, m_staticTextOperatesValue);

    m_staticTextLimitedTimes = NewStaticText(box, _("Limited Times :"), "m_staticTextLimitedTimes");
    m_staticTextLimitedTimesValue = NewSummaryValue(box, "m_staticTextLimitedTimesValue");
    AddRow(columns, m_staticTextLimitedTimes, m_staticTextLimitedTimesValue);

    m_staticTextEncrypt = NewStaticText(box, _("Encrypt :"), "m_staticTextEncrypt");
    m_staticTextEncryptValue = NewSummaryValue(box, "m_staticTextEncryptValue");
    AddRow(columns, m_staticTextEncrypt, m_staticTextEncryptValue);

    m_staticTextSpecifiedProgram =
        NewStaticText(box, _("Specified Program :"), "m_staticTextSpecifiedProgram");
    m_staticTextSpecifiedProgramValue = NewSummaryValue(box, "m_staticTextSpecifiedProgramValue");
    AddRow(columns, m_staticTextSpecifiedProgram, m_staticTextSpecifiedProgramValue);

    group->Add(columns, 1, wxEXPAND, 0);
    return group;
}

// The option rows sit in a scrolled window, so long option texts scroll inside the group and do
// not widen the main window.
wxSizer* MainFrameBase::CreateOptionSummaryGroup()
{
    wxStaticBoxSizer* group = NewGroup(m_panelHome, wxVERTICAL);
    m_scrolledWindowOptions =
        new wxScrolledWindow(group->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxHSCROLL | wxVSCROLL, "m_scrolledWindowOptions");
    // The rate is the number of pixels per scroll step. With a rate of 0 the window could not
    // scroll in that direction.
    m_scrolledWindowOptions->SetScrollRate(5, 5);
    // This minimum is what the layout uses for the group, whatever the rows need. Rows that do not
    // fit in 280 by 160 pixels are reached by scrolling.
    m_scrolledWindowOptions->SetMinSize(wxSize(280, 160));
    wxWindow* area = m_scrolledWindowOptions;
    auto* columns = new wxFlexGridSizer(0, 2, 0, 0);

    m_staticTextOption1 = NewStaticText(area, _("Option 1 :"), "m_staticTextOption1");
    m_staticTextOption1Value = NewStaticText(area, kEmptyOption, "m_staticTextOption1Value");
    // The five rows pass the same minimum label width, and the two-column sizer lines the values
    // up below one another.
    AddRow(columns, m_staticTextOption1, m_staticTextOption1Value, kOptionLabelWidth);

    m_staticTextOption2 = NewStaticText(area, _("Option 2 :"), "m_staticTextOption2");
    m_staticTextOption2Value = NewStaticText(area, kEmptyOption, "m_staticTextOption2Value");
    AddRow(columns, m_staticTextOption2, m_staticTextOption2Value, kOptionLabelWidth);

    m_staticTextOption3 = NewStaticText(area, _("Option 3 :"), "m_staticTextOption3");
    m_staticTextOption3Value = NewStaticText(area, kEmptyOption, "m_staticTextOption3Value");
    AddRow(columns, m_staticTextOption3, m_staticTextOption3Value, kOptionLabelWidth);

    m_staticTextOption4 = NewStaticText(area, _("Option 4 :"), "m_staticTextOption4");
    m_staticTextOption4Value = NewStaticText(area, kEmptyOption, "m_staticTextOption4Value");
    AddRow(columns, m_staticTextOption4, m_staticTextOption4Value, kOptionLabelWidth);

    m_staticTextOption5 = NewStaticText(area, _("Option 5 :"), "m_staticTextOption5");
    m_staticTextOption5Value = NewStaticText(area, kEmptyOption, "m_staticTextOption5Value");
    AddRow(columns, m_staticTextOption5, m_staticTextOption5Value, kOptionLabelWidth);

    m_scrolledWindowOptions->SetSizer(columns);
    m_scrolledWindowOptions->Layout();
    columns->Fit(m_scrolledWindowOptions);
    group->Add(m_scrolledWindowOptions, 1, wxEXPAND | wxALL, kBorder);
    return group;
}

// The log and, to its right, the panel for automatic mode. The log has the only proportion in the
// row, so it fills the width while the panel is hidden.
wxSizer* MainFrameBase::CreateOutputGroup()
{
    wxStaticBoxSizer* group = NewGroup(m_panelHome, wxVERTICAL);
    // The window name here is not the member's name, so a lookup by name has to use "stcwindow".
    m_stcOutput = new wxStyledTextCtrl(group->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                       wxDefaultSize, 0, "stcwindow");
    m_stcOutput->SetUseTabs(true);
    m_stcOutput->SetTabWidth(4);
    m_stcOutput->SetViewEOL(false);
    m_stcOutput->SetViewWhiteSpace(false);
    m_stcOutput->SetWrapMode(wxSTC_WRAP_NONE);
    // Widths of 0 hide margins 0 to 2, which a Scintilla control uses by default for line numbers,
    // symbols and folding.
    m_stcOutput->SetMarginWidth(0, 0);
    m_stcOutput->SetMarginWidth(1, 0);
    m_stcOutput->SetMarginWidth(2, 0);
    // This is the blank gap before the text, not one of the numbered margins above. It keeps the
    // text off the control's edge.
    m_stcOutput->SetMarginLeft(4);
    m_stcOutput->SetCaretLineVisible(false);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_stcOutput, 1, wxEXPAND | wxALL, kBorder);
    row->Add(CreateAutomaticPanel(group->GetStaticBox()), 0, wxEXPAND | wxALL, kBorder);
    group->Add(row, 1, wxEXPAND);
    return group;
}

// Creates the panel that MainFrame::ShowAutomatic fills and shows. The texts set here are
// placeholders, as each call of that method sets the four labels anew.
wxWindow* MainFrameBase::CreateAutomaticPanel(wxWindow* parent)
{
    m_panelAutomatic = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxBORDER_SIMPLE, "m_panelAutomatic");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // wxST_NO_AUTORESIZE keeps the box at the width the sizer gives it, so the centred word has a
    // full-width coloured field. The price is that SetLabel does not widen it, which is why
    // ShowAutomatic raises the minimum itself.
    m_staticTextAutoVerdict =
        new wxStaticText(m_panelAutomatic, wxID_ANY, "PASS", wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "m_staticTextAutoVerdict");
    m_staticTextAutoVerdict->SetFont(m_staticTextAutoVerdict->GetFont().Scaled(3.0f).MakeBold());
    // Starting width that ShowAutomatic only ever raises. At normal scaling a word 200 pixels wide
    // needs 208 with its padding, so the minimum becomes 208; a word of 150 shown next leaves it
    // there.
    m_staticTextAutoVerdict->SetMinSize(wxSize(180, -1));
    column->Add(m_staticTextAutoVerdict, 0, wxEXPAND | wxALL, kBorder);
    m_staticTextAutoPassed =
        NewStaticText(m_panelAutomatic, wxEmptyString, "m_staticTextAutoPassed");
    m_staticTextAutoPassed->SetFont(m_staticTextAutoPassed->GetFont().Scaled(1.5f));
    column->Add(m_staticTextAutoPassed, 0, wxALL, kBorder);
    m_staticTextAutoFailed =
        NewStaticText(m_panelAutomatic, wxEmptyString, "m_staticTextAutoFailed");
    m_staticTextAutoFailed->SetFont(m_staticTextAutoFailed->GetFont().Scaled(1.5f));
    column->Add(m_staticTextAutoFailed, 0, wxALL, kBorder);
    // This label may hold two lines, because ShowAutomatic adds a second one while the run is
    // ending.
    m_staticTextAutoSince = NewStaticText(m_panelAutomatic, wxEmptyString, "m_staticTextAutoSince");
    column->Add(m_staticTextAutoSince, 0, wxALL, kBorder);
    m_panelAutomatic->SetSizer(column);
    // Sizers give hidden windows no room, so the log has the whole row until ShowAutomatic shows
    // the panel and lays out the page again.
    m_panelAutomatic->Hide();
    return m_panelAutomatic;
}

// Settings page -------------------------------------------------------------

void MainFrameBase::CreateSettingsPage()
{
    // Stacks five groups at their natural height. With no proportions, extra height stays empty at
    // the bottom of the page.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreateDeviceSettingsGroup(m_panelSettings), 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateOperationSettingsGroup(m_panelSettings), 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateProgramTimesGroup(m_panelSettings), 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateSpecifiedProgramGroup(m_panelSettings), 0, wxEXPAND | wxALL, kBorder);
    column->Add(CreateTraceLogGroup(m_panelSettings), 0, wxEXPAND | wxALL, kBorder);
    // Replaces the empty sizer from AddLazyPage, which SetSizer deletes. No pointer to that old
    // sizer may be kept.
    m_panelSettings->SetSizer(column);
    m_panelSettings->Layout();
}

wxSizer* MainFrameBase::CreateDeviceSettingsGroup(wxWindow* page)
{
    wxStaticBoxSizer* group = NewGroup(page, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_staticTextSettingsDevice = NewStaticText(box, _("Device:"), "m_staticTextSettingsDevice");
    group->Add(AtLeastWide(m_staticTextSettingsDevice, 40), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
    m_comboBoxDevice = NewEditableCombo(box, "m_comboBoxDevice");
    group->Add(m_comboBoxDevice, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    // Once this is assigned the page counts as built for EnsureSettingsPage and for the
    // destructor. Moving the checkbox to a page built at another time would break both tests.
    m_checkBoxFlash = NewCheckBox(box, _("Flash"), "m_checkBoxFlash");
    group->Add(m_checkBoxFlash, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_checkBoxEeprom = NewCheckBox(box, _("EEPROM(NVR)"), "m_checkBoxEeprom");
    group->Add(m_checkBoxEeprom, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_checkBoxOptions = NewCheckBox(box, _("Options"), "m_checkBoxOptions");
    group->Add(m_checkBoxOptions, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

wxSizer* MainFrameBase::CreateOperationSettingsGroup(wxWindow* page)
{
    wxStaticBoxSizer* group = NewGroup(page, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_checkBoxBlankCheck = NewCheckBox(box, _("Blank Check"), "m_checkBoxBlankCheck");
    group->Add(m_checkBoxBlankCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_checkBoxProgram = NewCheckBox(box, _("Program"), "m_checkBoxProgram");
    group->Add(m_checkBoxProgram, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_checkBoxVerify = NewCheckBox(box, _("Verify"), "m_checkBoxVerify");
    group->Add(m_checkBoxVerify, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_staticTextEraseType = NewStaticText(box, _("EraseType:"), "m_staticTextEraseType");
    group->Add(AtLeastWide(m_staticTextEraseType, 62), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The erase type names are the box's own terms and stay untranslated.
    const wxString eraseTypes[] = {"Erase Null", "Erase Chip", "Erase Sectors", "Erase Bank"};
    // The count comes from the array, so a new name needs no other change here. Existing names
    // should keep their positions if code refers to them by index, which runs from 0 for "Erase
    // Null" to 3 for "Erase Bank".
    m_comboBoxEraseType = new wxComboBox(box, wxID_ANY, eraseTypes[0], wxDefaultPosition,
                                         wxDefaultSize, WXSIZEOF(eraseTypes), eraseTypes, 0,
                                         wxDefaultValidator, "m_comboBoxEraseType");
    // Selects the entry as well as showing its text, so GetSelection gives 0 from the start.
    m_comboBoxEraseType->SetSelection(0);
    group->Add(m_comboBoxEraseType, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

wxSizer* MainFrameBase::CreateProgramTimesGroup(wxWindow* page)
{
    wxStaticBoxSizer* group = NewGroup(page, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_checkBoxProgramTimes = NewCheckBox(box, _("Program Times"), "m_checkBoxProgramTimes");
    // The checkbox acts as the label of the field beside it and gets a minimum width in the same
    // way as a text label.
    group->Add(AtLeastWide(m_checkBoxProgramTimes, 110), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
    // Sends wxEVT_TEXT for each change and, because of wxTE_PROCESS_ENTER, wxEVT_TEXT_ENTER for
    // the Enter key. ConnectSettingsHandlers ties a separate handler to each.
    m_textCtrlProgramTimes =
        new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "m_textCtrlProgramTimes");
    group->Add(m_textCtrlProgramTimes, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_checkBoxEncrypt = NewCheckBox(box, _("Encrypt"), "m_checkBoxEncrypt");
    group->Add(m_checkBoxEncrypt, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

wxSizer* MainFrameBase::CreateSpecifiedProgramGroup(wxWindow* page)
{
    wxStaticBoxSizer* group = NewGroup(page, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_checkBoxSpecifiedEnable = NewCheckBox(box, _("Enable"), "m_checkBoxSpecifiedEnable");
    group->Add(m_checkBoxSpecifiedEnable, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_staticTextSpecifiedAddress =
        NewStaticText(box, _("Address:"), "m_staticTextSpecifiedAddress");
    group->Add(AtLeastWide(m_staticTextSpecifiedAddress, 52), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
    // Address and data both have proportion 1 and share the width left by the labels and
    // checkboxes.
    m_comboBoxSpecifiedAddress = NewEditableCombo(box, "m_comboBoxSpecifiedAddress");
    group->Add(m_comboBoxSpecifiedAddress, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_staticTextSpecifiedData = NewStaticText(box, _("Data:"), "m_staticTextSpecifiedData");
    group->Add(AtLeastWide(m_staticTextSpecifiedData, 35), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
    m_textCtrlSpecifiedData =
        new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "m_textCtrlSpecifiedData");
    group->Add(m_textCtrlSpecifiedData, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_checkBoxSpecifiedIncrease = NewCheckBox(box, _("Increase"), "m_checkBoxSpecifiedIncrease");
    group->Add(m_checkBoxSpecifiedIncrease, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

wxSizer* MainFrameBase::CreateTraceLogGroup(wxWindow* page)
{
    wxStaticBoxSizer* group = NewGroup(page, wxHORIZONTAL);
    wxWindow* box = group->GetStaticBox();

    m_checkBoxLogOperations = NewCheckBox(box, _("Log operations"), "m_checkBoxLogOperations");
    // Logging starts switched on. SetValue on a checkbox sends no event, so a handler does not
    // learn of this value by itself.
    m_checkBoxLogOperations->SetValue(true);
    group->Add(m_checkBoxLogOperations, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return group;
}

// Data page -----------------------------------------------------------------

void MainFrameBase::CreateDataPage()
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Assigning this marks the Data page as built. Its window name is also the key under which the
    // selected tab is saved, so renaming it would lose the user's saved tab.
    m_notebookData = new wxNotebook(m_panelData, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                    "m_notebookData");
    // The order fixes the tab numbers: Flash 0, EEPROM 1 and Options 2. The saved tab is stored as
    // a number, so reordering these calls would make an old setting open a different tab.
    CreateFlashPage();
    CreateEepromPage();
    CreateOptionsPage();
    column->Add(m_notebookData, 1, wxEXPAND | wxALL, kBorder);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // The buttons belong to the page and not to the notebook, so they stay in view whichever tab
    // is open. Equal proportions give them equal widths.
    m_buttonRead = NewFaceButton(m_panelData, _("Read"), "m_buttonRead");
    buttonRow->Add(m_buttonRead, 1, wxALL, kBorder);
    m_buttonWrite = NewFaceButton(m_panelData, _("Write"), "m_buttonWrite");
    buttonRow->Add(m_buttonWrite, 1, wxALL, kBorder);
    column->Add(buttonRow, 0, wxEXPAND, 0);

    // As on the Settings page, this deletes the empty sizer that held the page's place.
    m_panelData->SetSizer(column);
    m_panelData->Layout();
}

void MainFrameBase::CreateFlashPage()
{
    m_panelFlash = new wxPanel(m_notebookData, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL, "m_panelFlash");
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_comboBoxFlashFile = NewEditableCombo(m_panelFlash, "m_comboBoxFlashFile");
    fileRow->Add(m_comboBoxFlashFile, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_buttonFlashFile = NewBrowseButton(m_panelFlash, "m_buttonFlashFile", wxDefaultSize);
    // The minimum size makes the button a 27 pixel square in the layout, because an exact-fit
    // button would otherwise be only as large as its dots.
    m_buttonFlashFile->SetMinSize(wxSize(27, 27));
    fileRow->Add(m_buttonFlashFile, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(fileRow, 0, wxEXPAND, 0);

    // Starts with editing off, unlike the EEPROM grid. The cell change handlers connected to it
    // have nothing to report while that is so.
    m_gridFlash = NewDataGrid(m_panelFlash, "m_gridFlash", false);
    column->Add(m_gridFlash, 1, wxEXPAND | wxALL, kBorder);

    m_panelFlash->SetSizer(column);
    m_panelFlash->Layout();
    column->Fit(m_panelFlash);
    // The only tab added as selected, so it is the one shown unless a saved tab is restored
    // afterwards.
    m_notebookData->AddPage(m_panelFlash, _("Flash"), true);
}

void MainFrameBase::CreateEepromPage()
{
    m_panelEeprom = new wxPanel(m_notebookData, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "m_panelEeprom");
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Created without entries; whoever fills it must also choose a selection.
    m_choiceEeprom = new wxChoice(m_panelEeprom, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                  nullptr, 0, wxDefaultValidator, "m_choiceEeprom");
    column->Add(m_choiceEeprom, 0, wxALL, kBorder);

    m_gridEeprom = NewDataGrid(m_panelEeprom, "m_gridEeprom", true);
    column->Add(m_gridEeprom, 1, wxEXPAND | wxALL, kBorder);

    m_panelEeprom->SetSizer(column);
    m_panelEeprom->Layout();
    column->Fit(m_panelEeprom);
    // The same text as the checkbox on the Settings page, so a single catalogue entry translates
    // both.
    m_notebookData->AddPage(m_panelEeprom, _("EEPROM(NVR)"), false);
}

void MainFrameBase::CreateOptionsPage()
{
    m_panelOptions = new wxPanel(m_notebookData, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, "m_panelOptions");
    m_panelOptions->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    auto* column = new wxBoxSizer(wxVERTICAL);

    // wxPG_BOLD_MODIFIED shows values the user has changed in bold, and wxPG_SPLITTER_AUTO_CENTER
    // keeps the divider in the middle as the grid is resized.
    m_propertyGridOptions = new wxPropertyGridManager(
        m_panelOptions, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxPGMAN_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER,
        "m_propertyGridOptions");
    wxPropertyGridPage* page = m_propertyGridOptions->AddPage(wxEmptyString, wxNullBitmap);
    // wxPG_LABEL makes the property's name equal to its label. The label is translated, so the
    // name differs between languages, and the kept pointer is the dependable way to reach it. The
    // page owns the property, so the pointer is valid only until the property is deleted or the
    // page cleared.
    m_propertyOptionPlaceholder =
        page->Append(new wxStringProperty(_("Option Name"), wxPG_LABEL, _("Option Value")));
    m_propertyGridOptions->SetPropertyHelpString(m_propertyOptionPlaceholder, wxEmptyString);
    m_propertyGridOptions->SetPropertyEditor(m_propertyOptionPlaceholder, wxPGEditor_TextCtrl);
    column->Add(m_propertyGridOptions, 1, wxEXPAND | wxALL, 0);

    m_panelOptions->SetSizer(column);
    m_panelOptions->Layout();
    column->Fit(m_panelOptions);
    m_notebookData->AddPage(m_panelOptions, _("Options"), false);
}

// Menus ---------------------------------------------------------------------

void MainFrameBase::CreateMenus()
{
    m_menuBar = new wxMenuBar(0);

    m_menuFile = new wxMenu();
    // The shortcut is added after translation, so a catalogue cannot alter or drop it. With
    // wxID_ANY the item gets a generated identifier, which ConnectFrameHandlers reads back from
    // the stored pointer.
    m_menuItemNewConfig = m_menuFile->Append(wxID_ANY, wxString(_("New Config...")) + "\tCtrl-N");
    m_menuItemSaveConfig = m_menuFile->Append(wxID_ANY, wxString(_("Save Config")) + "\tCtrl-S");
    m_menuItemSaveConfigAs =
        m_menuFile->Append(wxID_ANY, wxString(_("Save Config as...")) + "\tCtrl-Shift-S");
    m_menuFile->AppendSeparator();
    // A standard identifier rather than a generated one; the last text is the help line shown in
    // the status bar.
    m_menuItemExit = m_menuFile->Append(wxID_EXIT, wxString(_("Exit")) + "\tAlt-X", _("Quit"));
    m_menuBar->Append(m_menuFile, _("File"));

    m_menuView = new wxMenu();
    m_menuItemMemoryOperate = m_menuView->Append(wxID_ANY, _("Specific Memory Operate..."));
    m_menuItemCompareMemory = m_menuView->Append(wxID_ANY, _("Compare Memory Data..."));
    m_menuView->AppendSeparator();
    m_menuItemCleanOutput = m_menuView->Append(wxID_ANY, _("Clean Output"));
    m_menuView->AppendSeparator();
    m_menuLanguage = new wxMenu();
    // Adjacent radio items form one group in which choosing one clears the other. A separator or a
    // plain item between them would split the group.
    m_menuItemChinese = m_menuLanguage->AppendRadioItem(wxID_ANY, _("Chinese"));
    m_menuItemEnglish = m_menuLanguage->AppendRadioItem(wxID_ANY, _("English"));
    m_menuItemLanguage = m_menuView->AppendSubMenu(m_menuLanguage, _("Language..."));
    m_menuBar->Append(m_menuView, _("View"));

    m_menuTool = new wxMenu();
    m_menuItemConnect = m_menuTool->Append(wxID_ANY, _("Connect"));
    m_menuItemClearTarget = m_menuTool->Append(wxID_ANY, _("Clear Target"));
    m_menuTool->AppendSeparator();
    // A check item changes its mark before the event is sent, so the handler already sees the new
    // state.
    m_menuItemExternalPower = m_menuTool->AppendCheckItem(wxID_ANY, _("Use External Power"));
    m_menuTool->AppendSeparator();
    m_menuItemFirmwareUpdate = m_menuTool->Append(wxID_ANY, _("Firmware Update2"));
    m_menuTool->AppendSeparator();
    // MainFrame::SetUpAutomatic later appends a separator and the Automatic item below this one.
    m_menuItemEncryptChip = m_menuTool->Append(wxID_ANY, _("Encrypt Chip"));
    m_menuBar->Append(m_menuTool, _("Tool"));

    m_menuHelp = new wxMenu();
    m_menuItemUserManual = m_menuHelp->Append(wxID_HELP, _("User Manual..."));
    m_menuItemCheckUpdates = m_menuHelp->Append(wxID_ANY, _("Check for Updates..."));
    m_menuItemAbout = m_menuHelp->Append(wxID_ABOUT, _("About..."));
    m_menuBar->Append(m_menuHelp, _("Help"));

    // The frame takes over the menu bar and, with it, the menus and items. The member pointers
    // only refer to them.
    SetMenuBar(m_menuBar);
}

// Geometry comes back from the user's last session and is saved again when
// the window is destroyed; so does the Data notebook's page, once that page is
// built. The page book's selection is saved but not restored: the window opens
// at Home whichever page it was left on, and a restored page would be built
// at start-up for nothing.
void MainFrameBase::RegisterPersistence()
{
    wxPersistenceManager& persistence = wxPersistenceManager::Get();
    // The window's name is the key for its saved geometry, here the "MainFrameBase" passed to
    // wxFrame. Changing that name would make the window forget its place.
    persistence.RegisterAndRestore(this);
    persistence.Register(m_simpleBookProg);
}

// Handlers ------------------------------------------------------------------

template <typename Event, typename Source>
void MainFrameBase::Wire(bool connect, Source* source, const wxEventTypeTag<Event>& type,
                         void (MainFrameBase::*handler)(Event&), int id)
{
    // Unbind removes a handler only if the event type, method, object and identifier match those
    // given to Bind. Sending both directions through this one function, with the same lists, keeps
    // them matched. The shared Event parameter also lets the compiler reject a handler that takes
    // the wrong event class.
    if (connect)
        source->Bind(type, handler, this, id);
    else
        source->Unbind(type, handler, this, id);
}

// Covers what exists from construction on: the frame, the two lazy panels, the Home controls and
// the menus. The destructor calls it again with false, so a line added here is undone without
// further work.
void MainFrameBase::ConnectFrameHandlers(bool connect)
{
    using F = MainFrameBase;
    Wire(connect, this, wxEVT_CLOSE_WINDOW, &F::OnClose);
    // Bound to the panels themselves, which exist even while their contents do not. Without these
    // two lines the pages would stay blank unless BuildAllPages ran.
    Wire(connect, m_panelSettings, wxEVT_SHOW, &F::OnLazyPageShown);
    Wire(connect, m_panelData, wxEVT_SHOW, &F::OnLazyPageShown);
    Wire(connect, m_comboBoxUserConfig, wxEVT_COMBOBOX, &F::OnUserConfigSelected);
    Wire(connect, m_comboBoxUserConfig, wxEVT_TEXT_ENTER, &F::OnUserConfigEnter);
    Wire(connect, m_buttonSelectConfig, wxEVT_BUTTON, &F::OnSelectConfigFile);

    // Menu items are connected on the frame by their identifiers.
    const auto menu = [&](wxMenuItem* item, void (F::*handler)(wxCommandEvent&)) {
        // The identifier is read from the item both times, so the items must still exist when the
        // handlers are disconnected. They do, as the menu bar is destroyed only after the
        // destructor's body.
        Wire(connect, this, wxEVT_MENU, handler, item->GetId());
    };
    menu(m_menuItemNewConfig, &F::OnNewConfig);
    menu(m_menuItemSaveConfig, &F::OnSaveConfig);
    menu(m_menuItemSaveConfigAs, &F::OnSaveConfigAs);
    menu(m_menuItemExit, &F::OnExit);
    menu(m_menuItemMemoryOperate, &F::OnMemoryOperate);
    menu(m_menuItemCompareMemory, &F::OnCompareMemory);
    menu(m_menuItemCleanOutput, &F::OnCleanOutput);
    menu(m_menuItemChinese, &F::OnChinese);
    menu(m_menuItemEnglish, &F::OnEnglish);
    menu(m_menuItemConnect, &F::OnConnect);
    menu(m_menuItemClearTarget, &F::OnClearTarget);
    menu(m_menuItemExternalPower, &F::OnUseExternalPower);
    menu(m_menuItemFirmwareUpdate, &F::OnFirmwareUpdate);
    menu(m_menuItemEncryptChip, &F::OnEncryptChip);
    menu(m_menuItemUserManual, &F::OnUserManual);
    menu(m_menuItemCheckUpdates, &F::OnCheckUpdates);
    menu(m_menuItemAbout, &F::OnAbout);
}

// Call this only after CreateSettingsPage, because it uses the page's controls without testing for
// null.
void MainFrameBase::ConnectSettingsHandlers(bool connect)
{
    using F = MainFrameBase;
    Wire(connect, m_comboBoxDevice, wxEVT_COMBOBOX, &F::OnDeviceSelected);
    Wire(connect, m_checkBoxFlash, wxEVT_CHECKBOX, &F::OnFlashChecked);
    Wire(connect, m_checkBoxEeprom, wxEVT_CHECKBOX, &F::OnEepromChecked);
    Wire(connect, m_checkBoxOptions, wxEVT_CHECKBOX, &F::OnOptionsChecked);
    Wire(connect, m_checkBoxBlankCheck, wxEVT_CHECKBOX, &F::OnBlankCheckChecked);
    Wire(connect, m_checkBoxProgram, wxEVT_CHECKBOX, &F::OnProgramChecked);
    Wire(connect, m_checkBoxVerify, wxEVT_CHECKBOX, &F::OnVerifyChecked);
    Wire(connect, m_comboBoxEraseType, wxEVT_COMBOBOX, &F::OnEraseTypeSelected);
    Wire(connect, m_checkBoxProgramTimes, wxEVT_CHECKBOX, &F::OnProgramTimesChecked);
    // wxEVT_TEXT comes with each keystroke, so this handler sees half-typed numbers. The Enter
    // event below marks an entry the user has finished.
    Wire(connect, m_textCtrlProgramTimes, wxEVT_TEXT, &F::OnProgramTimesText);
    Wire(connect, m_textCtrlProgramTimes, wxEVT_TEXT_ENTER, &F::OnProgramTimesEnter);
    Wire(connect, m_checkBoxEncrypt, wxEVT_CHECKBOX, &F::OnEncryptChecked);
    Wire(connect, m_checkBoxSpecifiedEnable, wxEVT_CHECKBOX, &F::OnSpecifiedEnableChecked);
    Wire(connect, m_comboBoxSpecifiedAddress, wxEVT_COMBOBOX, &F::OnSpecifiedAddressSelected);
    Wire(connect, m_comboBoxSpecifiedAddress, wxEVT_TEXT_ENTER, &F::OnSpecifiedAddressEnter);
    Wire(connect, m_comboBoxSpecifiedAddress, wxEVT_TEXT, &F::OnSpecifiedAddressText);
    Wire(connect, m_textCtrlSpecifiedData, wxEVT_TEXT, &F::OnSpecifiedDataText);
    Wire(connect, m_textCtrlSpecifiedData, wxEVT_TEXT_ENTER, &F::OnSpecifiedDataEnter);
    Wire(connect, m_checkBoxSpecifiedIncrease, wxEVT_CHECKBOX, &F::OnSpecifiedIncreaseChecked);
    Wire(connect, m_checkBoxLogOperations, wxEVT_CHECKBOX, &F::OnLogOperationsChecked);
}

// Needs the controls from CreateDataPage, and is called with true only after the saved tab has
// been restored.
void MainFrameBase::ConnectDataHandlers(bool connect)
{
    using F = MainFrameBase;
    Wire(connect, m_notebookData, wxEVT_NOTEBOOK_PAGE_CHANGED, &F::OnDataPageChanged);
    Wire(connect, m_comboBoxFlashFile, wxEVT_COMBOBOX, &F::OnFlashFileSelected);
    Wire(connect, m_comboBoxFlashFile, wxEVT_TEXT_ENTER, &F::OnFlashFileEnter);
    Wire(connect, m_buttonFlashFile, wxEVT_BUTTON, &F::OnSelectFlashFile);
    // The changing event comes before the new text is stored and can be vetoed to keep the old
    // value; the changed event follows once the text is in the cell.
    Wire(connect, m_gridFlash, wxEVT_GRID_CELL_CHANGING, &F::OnFlashCellChanging);
    Wire(connect, m_gridFlash, wxEVT_GRID_CELL_CHANGED, &F::OnFlashCellChanged);
    Wire(connect, m_gridFlash, wxEVT_GRID_CELL_RIGHT_CLICK, &F::OnFlashCellRightClick);
    // Context menu events travel up from child windows, so the panel also receives a request made
    // over one of its controls when that control does not handle it.
    Wire(connect, m_panelEeprom, wxEVT_CONTEXT_MENU, &F::OnEepromPageContextMenu);
    Wire(connect, m_choiceEeprom, wxEVT_CHOICE, &F::OnEepromChoice);
    Wire(connect, m_gridEeprom, wxEVT_GRID_CELL_CHANGING, &F::OnEepromCellChanging);
    Wire(connect, m_gridEeprom, wxEVT_GRID_CELL_CHANGED, &F::OnEepromCellChanged);
    Wire(connect, m_gridEeprom, wxEVT_GRID_CELL_RIGHT_CLICK, &F::OnEepromCellRightClick);
    // Sent after the property has taken its new value, so the handler reads the value from the
    // property and can no longer refuse it.
    Wire(connect, m_propertyGridOptions, wxEVT_PG_CHANGED, &F::OnOptionChanged);
    Wire(connect, m_buttonRead, wxEVT_BUTTON, &F::OnReadClicked);
    Wire(connect, m_buttonWrite, wxEVT_BUTTON, &F::OnWriteClicked);
}
