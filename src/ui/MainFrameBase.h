/*
 * A wxFrame subclass keeps the main window's controls and menus as protected pointers and gives a
 * derived class virtual hooks for the events they raise. The frame-wide parts and the Home page
 * exist from construction on, while the Settings and Data pages start as empty panels that the
 * Ensure methods fill on demand. After such a fill, a page-built hook lets the derived class load
 * its values. An event travels from its control through a binding to a MainFrameBase member
 * pointer, and virtual dispatch then picks the override.
 */
#pragma once

// Layout only: creates the main window's controls, menus and status bar, names
// them, and connects every handler to a virtual method that skips the event.
// Behaviour lives in MainFrame.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/scrolwin.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

// The class isn't abstract: each virtual has a body, so a derived class overrides only what it
// handles. The member pointers don't own what they point to. Child windows belong to their wx
// parents, which destroy them, so deleting one by hand would leave a dangling pointer here.
class MainFrameBase : public wxFrame {
public:
    // The default style leaves out wxMAXIMIZE_BOX, so the window can be resized by its border but
    // has no active maximize button. While this constructor runs, a virtual call reaches the
    // versions in this class, because the derived part doesn't exist yet.
    MainFrameBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                               wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // The derived part is already gone when this body runs, so a handler called now would be the
    // base version. The child windows still exist, since wxFrame's own destructor runs later, and
    // their pointers can still be used for unbinding.
    ~MainFrameBase() override;

    // Builds every page not built yet, as showing each in turn would.
    void BuildAllPages();

protected:
    // Build the page now unless it is built already; the page's controls are
    // there afterwards.
    void EnsureSettingsPage();
    // Call this before touching the page's grids from code that may run while the page has never
    // been shown. For example, m_gridFlash is null until then, and a call through it would be
    // undefined behaviour. Repeated calls are harmless, so callers need no check of their own.
    void EnsureDataPage();
    // Once a page is built, the window puts into it what it shows there.
    virtual void OnSettingsPageBuilt() {}
    // An override may use the page's members directly, since they are set by now. A page may be
    // built long after the program's data was loaded, so values that arrived earlier have to be
    // put into the controls here.
    virtual void OnDataPageBuilt() {}

    // Frame
    wxSimplebook* m_simpleBookProg;
    // The frame, Home page and menu pointers have no initializers, unlike those of the two late
    // pages. They hold indeterminate values until construction assigns them, so a null test on
    // them proves nothing before that.
    wxGauge* m_gaugeProgress;
    wxMenuBar* m_menuBar;
    wxStatusBar* m_statusBar;

    // Home page
    wxPanel* m_panelHome;
    wxStaticText* m_staticTextUserConfig;
    // This combo box has handlers for a selection and for Enter but none for each text change, so
    // a half-typed entry triggers nothing.
    wxComboBox* m_comboBoxUserConfig;
    wxButton* m_buttonSelectConfig;
    wxStaticText* m_staticTextDevice;
    wxStaticText* m_staticTextDeviceId;
    wxStaticText* m_staticTextRevisionId;
    wxStaticText* m_staticTextFlashSize;
    wxStaticText* m_staticTextDeviceValue;
    wxStaticText* m_staticTextDeviceIdValue;
    wxStaticText* m_staticTextRevisionIdValue;
    wxStaticText* m_staticTextFlashSizeValue;
    // Where the device's memories lie, from its description.
    wxStaticText* m_staticTextFlashAddress;
    wxStaticText* m_staticTextFlashAddressValue;
    wxStaticText* m_staticTextEepromAddress;
    wxStaticText* m_staticTextEepromAddressValue;
    wxStaticText* m_staticTextEepromSize;
    wxStaticText* m_staticTextEepromSizeValue;
    wxStaticText* m_staticTextSelectedMemory;
    wxStaticText* m_staticTextOperates;
    wxStaticText* m_staticTextLimitedTimes;
    wxStaticText* m_staticTextEncrypt;
    wxStaticText* m_staticTextSpecifiedProgram;
    wxStaticText* m_staticTextSelectedMemoryValue;
    wxStaticText* m_staticTextOperatesValue;
    wxStaticText* m_staticTextLimitedTimesValue;
    wxStaticText* m_staticTextEncryptValue;
    wxStaticText* m_staticTextSpecifiedProgramValue;
    wxScrolledWindow* m_scrolledWindowOptions;
    wxStaticText* m_staticTextOption1;
    wxStaticText* m_staticTextOption2;
    wxStaticText* m_staticTextOption3;
    wxStaticText* m_staticTextOption4;
    wxStaticText* m_staticTextOption5;
    wxStaticText* m_staticTextOption1Value;
    wxStaticText* m_staticTextOption2Value;
    wxStaticText* m_staticTextOption3Value;
    wxStaticText* m_staticTextOption4Value;
    wxStaticText* m_staticTextOption5Value;
    wxStyledTextCtrl* m_stcOutput;
    // Automatic mode's board verdict and counters beside the log; hidden
    // until automatic mode starts.
    wxPanel* m_panelAutomatic;
    wxStaticText* m_staticTextAutoVerdict;
    wxStaticText* m_staticTextAutoPassed;
    wxStaticText* m_staticTextAutoFailed;
    wxStaticText* m_staticTextAutoSince;

    // Settings page. It and the Data page are built when first shown, or
    // first needed by code that fills them (EnsureSettingsPage,
    // EnsureDataPage): until then their panels, m_panelSettings and
    // m_panelData, are empty and the pages' other members are null.
    wxPanel* m_panelSettings = nullptr;
    wxStaticText* m_staticTextSettingsDevice = nullptr;
    // To learn whether the Settings page is built, test a member such as this one and not
    // m_panelSettings, which is already non-null while the page is empty.
    wxComboBox* m_comboBoxDevice = nullptr;
    wxCheckBox* m_checkBoxFlash = nullptr;
    wxCheckBox* m_checkBoxEeprom = nullptr;
    wxCheckBox* m_checkBoxOptions = nullptr;
    wxCheckBox* m_checkBoxBlankCheck = nullptr;
    wxCheckBox* m_checkBoxProgram = nullptr;
    wxCheckBox* m_checkBoxVerify = nullptr;
    wxStaticText* m_staticTextEraseType = nullptr;
    wxComboBox* m_comboBoxEraseType = nullptr;
    wxCheckBox* m_checkBoxProgramTimes = nullptr;
    wxTextCtrl* m_textCtrlProgramTimes = nullptr;
    wxCheckBox* m_checkBoxEncrypt = nullptr;
    wxCheckBox* m_checkBoxSpecifiedEnable = nullptr;
    wxStaticText* m_staticTextSpecifiedAddress = nullptr;
    wxComboBox* m_comboBoxSpecifiedAddress = nullptr;
    wxStaticText* m_staticTextSpecifiedData = nullptr;
    wxTextCtrl* m_textCtrlSpecifiedData = nullptr;
    wxCheckBox* m_checkBoxSpecifiedIncrease = nullptr;
    wxCheckBox* m_checkBoxLogOperations = nullptr;

    // Data page
    wxPanel* m_panelData = nullptr;
    // Null until the Data page is built, as are the grids and panels below, so this can be tested
    // where m_panelData can't.
    wxNotebook* m_notebookData = nullptr;
    wxPanel* m_panelFlash = nullptr;
    wxComboBox* m_comboBoxFlashFile = nullptr;
    wxButton* m_buttonFlashFile = nullptr;
    wxGrid* m_gridFlash = nullptr;
    wxPanel* m_panelEeprom = nullptr;
    // A wxChoice accepts no typed text, so one handler, OnEepromChoice, is enough where the
    // editable combo boxes also need one for Enter.
    wxChoice* m_choiceEeprom = nullptr;
    wxGrid* m_gridEeprom = nullptr;
    wxPanel* m_panelOptions = nullptr;
    wxPropertyGridManager* m_propertyGridOptions = nullptr;
    // The property grid owns its properties. Clearing the grid or deleting this property destroys
    // the object, and this pointer must not be used after that.
    wxPGProperty* m_propertyOptionPlaceholder = nullptr;
    wxButton* m_buttonRead = nullptr;
    wxButton* m_buttonWrite = nullptr;

    // Menus
    wxMenu* m_menuFile;
    wxMenuItem* m_menuItemNewConfig;
    wxMenuItem* m_menuItemSaveConfig;
    wxMenuItem* m_menuItemSaveConfigAs;
    wxMenuItem* m_menuItemExit;
    wxMenu* m_menuView;
    wxMenuItem* m_menuItemMemoryOperate;
    wxMenuItem* m_menuItemCompareMemory;
    wxMenuItem* m_menuItemCleanOutput;
    wxMenu* m_menuLanguage;
    // No handler is declared for this item; the language commands are the two items after it.
    wxMenuItem* m_menuItemLanguage;
    wxMenuItem* m_menuItemChinese;
    wxMenuItem* m_menuItemEnglish;
    wxMenu* m_menuTool;
    wxMenuItem* m_menuItemConnect;
    wxMenuItem* m_menuItemClearTarget;
    wxMenuItem* m_menuItemExternalPower;
    wxMenuItem* m_menuItemFirmwareUpdate;
    wxMenuItem* m_menuItemEncryptChip;
    wxMenu* m_menuHelp;
    wxMenuItem* m_menuItemUserManual;
    wxMenuItem* m_menuItemCheckUpdates;
    wxMenuItem* m_menuItemAbout;

    // Handlers, overridden by MainFrame.
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnUserConfigSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUserConfigEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSelectConfigFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeviceSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFlashChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEepromChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOptionsChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBlankCheckChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnProgramChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnVerifyChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEraseTypeSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnProgramTimesChecked(wxCommandEvent& event) { event.Skip(); }
    // In wxWidgets, SetValue on a text control raises a text event just as typing does, while
    // ChangeValue doesn't. Code that fills such a field must choose between them, or this handler
    // will treat a loaded value as user input.
    virtual void OnProgramTimesText(wxCommandEvent& event) { event.Skip(); }
    // wxWidgets sends an Enter event only from controls created with wxTE_PROCESS_ENTER, so
    // dropping that style would silence handlers of this kind.
    virtual void OnProgramTimesEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEncryptChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedEnableChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedAddressSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedAddressEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedAddressText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedDataText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedDataEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSpecifiedIncreaseChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLogOperationsChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDataPageChanged(wxNotebookEvent& event) { event.Skip(); }
    virtual void OnFlashFileSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFlashFileEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSelectFlashFile(wxCommandEvent& event) { event.Skip(); }
    // wxGridEvent derives from wxNotifyEvent, so an override can call Veto() to reject an edit
    // before the cell takes it; the Changed handler is for work that needs the stored value.
    virtual void OnFlashCellChanging(wxGridEvent& event) { event.Skip(); }
    virtual void OnFlashCellChanged(wxGridEvent& event) { event.Skip(); }
    virtual void OnFlashCellRightClick(wxGridEvent& event) { event.Skip(); }
    virtual void OnEepromPageContextMenu(wxContextMenuEvent& event) { event.Skip(); }
    virtual void OnEepromChoice(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEepromCellChanging(wxGridEvent& event) { event.Skip(); }
    virtual void OnEepromCellChanged(wxGridEvent& event) { event.Skip(); }
    virtual void OnEepromCellRightClick(wxGridEvent& event) { event.Skip(); }
    virtual void OnOptionChanged(wxPropertyGridEvent& event) { event.Skip(); }
    virtual void OnReadClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWriteClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNewConfig(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveConfig(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveConfigAs(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExit(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMemoryOperate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCompareMemory(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCleanOutput(wxCommandEvent& event) { event.Skip(); }
    virtual void OnChinese(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEnglish(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConnect(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClearTarget(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUseExternalPower(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFirmwareUpdate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEncryptChip(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUserManual(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckUpdates(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAbout(wxCommandEvent& event) { event.Skip(); }

private:
    void CreateHomePage();
    // The group builders return a sizer that isn't owned by anything yet. The caller must add it
    // to another sizer or set it on a window, which then takes ownership; a dropped result would
    // leak and leave its controls without layout.
    wxSizer* CreateUserConfigGroup();
    wxSizer* CreateDeviceGroup();
    wxSizer* CreateConfigSummaryGroup();
    wxSizer* CreateOptionSummaryGroup();
    wxSizer* CreateOutputGroup();
    wxWindow* CreateAutomaticPanel(wxWindow* parent);

    // An empty page that builds itself when first shown.
    wxPanel* AddLazyPage(const wxString& name, const wxString& label);
    // A wxShowEvent also arrives when a window is hidden, so IsShown() has to be checked. It
    // doesn't propagate to parent windows, so the binding has to be on the page itself.
    void OnLazyPageShown(wxShowEvent& event);

    // Must run once at most per window: a second run would create another set of controls and
    // overwrite the members that point to the first. Other code goes through EnsureSettingsPage
    // for that reason.
    void CreateSettingsPage();
    // The page is passed in because a sizer only arranges windows; each control still needs a
    // window as its parent.
    wxSizer* CreateDeviceSettingsGroup(wxWindow* page);
    wxSizer* CreateOperationSettingsGroup(wxWindow* page);
    wxSizer* CreateProgramTimesGroup(wxWindow* page);
    wxSizer* CreateSpecifiedProgramGroup(wxWindow* page);
    wxSizer* CreateTraceLogGroup(wxWindow* page);

    void CreateDataPage();
    void CreateFlashPage();
    void CreateEepromPage();
    void CreateOptionsPage();

    void CreateMenus();
    void RegisterPersistence();

    // One list of every connection, walked with Bind at construction (or at
    // the page's building) and with Unbind at destruction, so no child's late
    // event reaches a handler of a window that is going away.
    void ConnectFrameHandlers(bool connect);
    // The sources are null before the page is built, so this list is meaningful only after
    // CreateSettingsPage. A new Settings control gets its connection here, which covers both
    // binding and unbinding.
    void ConnectSettingsHandlers(bool connect);
    void ConnectDataHandlers(bool connect);
    // Event is deduced from both the type tag and the handler, so a mismatch fails to compile:
    // wxEVT_GRID_CELL_CHANGED gives wxGridEvent, which conflicts with a handler taking
    // wxCommandEvent&. Unbind finds a connection only if type, handler and id match those given to
    // Bind. The id separates events that share a source, such as several menu commands bound on
    // one frame, while wxID_ANY accepts every id.
    template <typename Event, typename Source>
    void Wire(bool connect, Source* source, const wxEventTypeTag<Event>& type,
              void (MainFrameBase::*handler)(Event&), int id = wxID_ANY);
};
