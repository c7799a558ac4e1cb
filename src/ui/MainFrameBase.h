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

class MainFrameBase : public wxFrame {
public:
    MainFrameBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                               wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~MainFrameBase() override;

protected:
    // Frame
    wxSimplebook* m_simpleBookProg;
    wxGauge* m_gaugeProgress;
    wxMenuBar* m_menuBar;
    wxStatusBar* m_statusBar;

    // Home page
    wxPanel* m_panelHome;
    wxStaticText* m_staticTextUserConfig;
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

    // Settings page
    wxPanel* m_panelSettings;
    wxStaticText* m_staticTextSettingsDevice;
    wxComboBox* m_comboBoxDevice;
    wxCheckBox* m_checkBoxFlash;
    wxCheckBox* m_checkBoxEeprom;
    wxCheckBox* m_checkBoxOptions;
    wxCheckBox* m_checkBoxBlankCheck;
    wxCheckBox* m_checkBoxProgram;
    wxCheckBox* m_checkBoxVerify;
    wxStaticText* m_staticTextEraseType;
    wxComboBox* m_comboBoxEraseType;
    wxCheckBox* m_checkBoxProgramTimes;
    wxTextCtrl* m_textCtrlProgramTimes;
    wxCheckBox* m_checkBoxEncrypt;
    wxCheckBox* m_checkBoxSpecifiedEnable;
    wxStaticText* m_staticTextSpecifiedAddress;
    wxComboBox* m_comboBoxSpecifiedAddress;
    wxStaticText* m_staticTextSpecifiedData;
    wxTextCtrl* m_textCtrlSpecifiedData;
    wxCheckBox* m_checkBoxSpecifiedIncrease;
    wxCheckBox* m_checkBoxLogOperations;

    // Data page
    wxPanel* m_panelData;
    wxNotebook* m_notebookData;
    wxPanel* m_panelFlash;
    wxComboBox* m_comboBoxFlashFile;
    wxButton* m_buttonFlashFile;
    wxGrid* m_gridFlash;
    wxPanel* m_panelEeprom;
    wxChoice* m_choiceEeprom;
    wxGrid* m_gridEeprom;
    wxPanel* m_panelOptions;
    wxPropertyGridManager* m_propertyGridOptions;
    wxPGProperty* m_propertyOptionPlaceholder;
    wxButton* m_buttonRead;
    wxButton* m_buttonWrite;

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
    virtual void OnProgramTimesText(wxCommandEvent& event) { event.Skip(); }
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
    wxSizer* CreateUserConfigGroup();
    wxSizer* CreateDeviceGroup();
    wxSizer* CreateConfigSummaryGroup();
    wxSizer* CreateOptionSummaryGroup();
    wxSizer* CreateOutputGroup();
    wxWindow* CreateAutomaticPanel(wxWindow* parent);

    void CreateSettingsPage();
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

    // One list of every connection, walked with Bind at construction and with
    // Unbind at destruction, so no child's late event reaches a handler of a
    // window that is going away.
    void ConnectHandlers(bool connect);
    template <typename Event, typename Source>
    void Wire(bool connect, Source* source, const wxEventTypeTag<Event>& type,
              void (MainFrameBase::*handler)(Event&), int id = wxID_ANY);
};
