#pragma once

#include "DialogSeams.h"
#include "EngineWindow.h"
#include "LanguageWindow.h"
#include "MainFrameBase.h"
#include "PopupMenuSeam.h"
#include "SingleAddressDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxAboutDialogInfo;

class IOperationRecorder;
class ProgramManager;
class RowGridTable;
class StatusBarProgress;
class UpdateManager;
class WindowTraceRecorder;
struct UpdateOutcome;

// The application's one window. It is the engine's window: completions and the
// pulse report through the IEngineWindow operations, always on the GUI thread.
class MainFrame : public MainFrameBase, public IEngineWindow, public LanguageWindow {
public:
    // Shows one modal message box and returns the button pressed (wxOK, wxYES
    // or wxNO), with wxMessageBox's arguments: text, title, style.
    using MessageBoxFunction =
        std::function<int(const wxString& text, const wxString& title, long style)>;
    // Shows the About box built from `info`.
    using AboutBoxFunction = std::function<void(const wxAboutDialogInfo& info)>;

    // The one main window, created on the first call. Once it has been closed
    // this returns null: a closed window is never made again.
    static MainFrame* Instance();
    // The window if it is open now; never makes one.
    static MainFrame* Existing() { return s_closed ? nullptr : s_instance; }

    // The application's name, kept for the title and the update.
    void SetAppName(const wxString& name) { m_appName = name; }
    const wxString& GetAppName() const { return m_appName; }

    // Writes the current language's texts into the window and makes room for
    // them (MainFrameLanguage.cpp).
    void ApplyLanguage();
    // The versions the settings file gave at start-up: the application's,
    // and the firmware's the installation carries.
    const wxString& GetAppVersion() const { return m_appVersion; }
    const wxString& GetFirmwareVersion() const { return m_firmwareVersion; }

    // LanguageWindow
    wxFrame& GetLanguageFrame() override { return *this; }
    void ShowLanguageStatus(int field, const wxString& text) override;

    // The program manager, created on the first action that needs the engine.
    ProgramManager& Manager();

    // Every message box of the window goes through this one function. Tests
    // put a recorder here so that no modal box ever waits for a click; an
    // empty function restores the real box.
    void SetMessageBoxFunction(MessageBoxFunction function);
    const MessageBoxFunction& GetMessageBoxFunction() const { return m_messageBox; }

    // Every modal dialog of the window is shown through this one function, in
    // place of ShowModal, and every file chooser through the other; tests put
    // functions here that work the real dialog's controls. An empty function
    // restores the real modal loop or file dialog.
    void SetModalFunction(ModalFunction function);
    const ModalFunction& GetModalFunction() const { return m_showModal; }
    void SetFileChooserFunction(FileChooserFunction function);
    const FileChooserFunction& GetFileChooserFunction() const { return m_chooseFile; }
    // The About box goes through this function; tests record what it shows.
    // An empty function restores the toolkit's box.
    void SetAboutBoxFunction(AboutBoxFunction function);
    // Shows `dialog` modally; returns its end code (wxID_OK, wxID_CANCEL).
    int ShowModalDialog(wxDialog& dialog);
    // The chosen file's full path, or the empty text when cancelled.
    wxString ChooseFile(const FileChoice& choice);

    // Settings page: every control from the job (texts set without raising
    // their handlers), then the Home summary once.
    void ShowSettings(const ProgramConfigRecord& config);
    // Home page summaries (MainFrameHomePage.cpp).
    void ShowDeviceInfo();
    void ShowConfigSummary(const ProgramConfigRecord& config);
    void ShowOptionSummary();
    // The Options table of the Data page and the job's option rows, rebuilt
    // from the job's device; with `keep`, values of options `config` already
    // names are kept.
    virtual void ShowOptionTable(const ProgramConfigRecord& config, bool keep);

    // Data page (MainFrameDataPage.cpp): shows `rows` in a grid and keeps the
    // checksum of the shown bytes as the CRC text, "0x%08X".
    void FillDataGrid(wxGrid& grid, const SharedRows& rows);
    const wxString& GetCrcText() const { return m_crcText; }
    // The EEPROM grid's popup menu: Load EEPROM Data, Save EEPROM Data,
    // Generate Table. The Flash grid's: Save Flash Data.
    wxMenu* GetEepromMenu() const { return m_eepromMenu.get(); }
    wxMenu* GetFlashMenu() const { return m_flashMenu.get(); }
    // The window's popup menus are shown through this one function; tests put
    // one here that chooses an item of the real menu. An empty function
    // restores the toolkit's popup.
    void SetPopupMenuFunction(PopupMenuFunction function);
    const PopupMenuFunction& GetPopupMenuFunction() const { return m_popupMenu; }
    // The table a data grid reads its rows through.
    RowGridTable& DataTableOf(wxGrid& grid);

    // What the memory operate dialog's Read and Write start for the dialog
    // behind the link (MainFrameMemoryDialogs.cpp), in place of the engine's
    // single-address read and write; empty functions put the engine's back.
    using SingleAddressStart = std::function<void(const SingleAddressDialogLink& dialog)>;
    void SetSingleAddressStarts(SingleAddressStart read, SingleAddressStart write);

    // The update manager of Help → Check for Updates; null: the
    // application's. Tests give one reading a scratch installation.
    void SetUpdateManager(UpdateManager* manager);

    // IEngineWindow
    void Log(const wxString& text, LogLevel level) override;
    void SetStatus(int field, const wxString& text, bool warn) override;
    void ShowProgress(int value) override;
    void HideProgress() override;
    // Real progress of blank check, erase, program and verify in the status
    // bar, in place of the pulse (MainFrameStop.cpp).
    void ShowBlockProgress(const BlockProgress& progress) override;
    void ShowOperationTotals(const OperationTotals& totals) override;
    void ShowAutomatic(const AutomaticStatus& status) override;
    void RefreshDataView(DataView view) override;
    // A loaded or saved job on the Settings, Home and Data pages.
    void ShowConfiguration(const ProgramConfigRecord& config) override;
    void ShowFlashData(const SharedRows& rows) override;
    void ShowEepromData(const SharedRows& rows) override;
    void ShowEepromAreas(const wxString& deviceName) override;
    void ShowMessage(MessageKind kind, const wxString& text) override;
    bool AskYesNo(const wxString& title, const wxString& text) override;
    bool AskOkCancel(const wxString& caption, const wxString& text) override;
    // Options read back from the chip: the table keeps the values they hold.
    void ShowOptionTable(const ProgramConfigRecord& config) override
    {
        ShowOptionTable(config, true);
    }
    // Asked by the engine's Encrypt Chip: the confirm dialog, OK protects.
    bool ConfirmEncrypt() override;
    // The rows the Data page's Flash or EEPROM table shows, EEPROM edits
    // included; none before the table was first filled.
    std::optional<SharedRows> TableRowsForWrite(DataView view) override;

protected:
    void OnClose(wxCloseEvent& event) override;

    // Enter in these lists does nothing.
    void OnUserConfigEnter(wxCommandEvent& event) override;
    void OnFlashFileEnter(wxCommandEvent& event) override;
    void OnEepromPageContextMenu(wxContextMenuEvent& event) override;
    // A right click on a Flash cell pops up Save Flash Data.
    void OnFlashCellRightClick(wxGridEvent& event) override;

    // Settings page (MainFrameSettingsPage.cpp).
    void OnDeviceSelected(wxCommandEvent& event) override;
    void OnFlashChecked(wxCommandEvent& event) override;
    void OnEepromChecked(wxCommandEvent& event) override;
    void OnOptionsChecked(wxCommandEvent& event) override;
    void OnBlankCheckChecked(wxCommandEvent& event) override;
    void OnProgramChecked(wxCommandEvent& event) override;
    void OnVerifyChecked(wxCommandEvent& event) override;
    void OnEraseTypeSelected(wxCommandEvent& event) override;
    void OnProgramTimesChecked(wxCommandEvent& event) override;
    void OnProgramTimesText(wxCommandEvent& event) override;
    void OnProgramTimesEnter(wxCommandEvent& event) override;
    void OnEncryptChecked(wxCommandEvent& event) override;
    void OnSpecifiedEnableChecked(wxCommandEvent& event) override;
    void OnSpecifiedAddressSelected(wxCommandEvent& event) override;
    void OnSpecifiedAddressEnter(wxCommandEvent& event) override;
    void OnSpecifiedAddressText(wxCommandEvent& event) override;
    void OnSpecifiedDataText(wxCommandEvent& event) override;
    void OnSpecifiedDataEnter(wxCommandEvent& event) override;
    void OnSpecifiedIncreaseChecked(wxCommandEvent& event) override;

    // Data page (MainFrameDataPage.cpp).
    void OnDataPageChanged(wxNotebookEvent& event) override;
    void OnEepromChoice(wxCommandEvent& event) override;
    // Labels the EEPROM grid's first rows with the addresses of the NVR area.
    void ShowNvrAreaLabels(const wxString& areaName);
    void OnSelectFlashFile(wxCommandEvent& event) override;
    void OnFlashFileSelected(wxCommandEvent& event) override;
    // EEPROM cell edits (MainFrameEepromEdit.cpp).
    void OnEepromCellChanging(wxGridEvent& event) override;
    void OnEepromCellChanged(wxGridEvent& event) override;
    void OnEepromCellRightClick(wxGridEvent& event) override;
    // Options table (MainFrameOptionTable.cpp).
    void OnOptionChanged(wxPropertyGridEvent& event) override;

    // Language commands (MainFrameLanguage.cpp).
    void OnChinese(wxCommandEvent& event) override;
    void OnEnglish(wxCommandEvent& event) override;

    // View → Compare Memory Data, View → Specific Memory Operate
    // (MainFrameMemoryDialogs.cpp).
    void OnCompareMemory(wxCommandEvent& event) override;
    void OnMemoryOperate(wxCommandEvent& event) override;

    // Help → Check for Updates (MainFrameUpdateCommands.cpp).
    void OnCheckUpdates(wxCommandEvent& event) override;

    // Configuration commands (MainFrameConfigCommands.cpp).
    void OnUserConfigSelected(wxCommandEvent& event) override;
    void OnSelectConfigFile(wxCommandEvent& event) override;
    void OnNewConfig(wxCommandEvent& event) override;
    void OnSaveConfig(wxCommandEvent& event) override;
    void OnSaveConfigAs(wxCommandEvent& event) override;

    // Application commands (MainFrameAppCommands.cpp).
    void OnExit(wxCommandEvent& event) override;
    void OnCleanOutput(wxCommandEvent& event) override;
    void OnUserManual(wxCommandEvent& event) override;
    void OnAbout(wxCommandEvent& event) override;

    // Device commands (MainFrameDeviceCommands.cpp).
    void OnConnect(wxCommandEvent& event) override;
    virtual void OnStart(wxCommandEvent& event);
    virtual void OnBlankCheck(wxCommandEvent& event);
    virtual void OnErase(wxCommandEvent& event);
    virtual void OnProgram(wxCommandEvent& event);
    virtual void OnVerify(wxCommandEvent& event);
    // The Data page's Read and Write, Clear Target, Use External Power and
    // Encrypt Chip (MainFrameDeviceCommands.cpp).
    void OnReadClicked(wxCommandEvent& event) override;
    void OnWriteClicked(wxCommandEvent& event) override;
    void OnClearTarget(wxCommandEvent& event) override;
    void OnUseExternalPower(wxCommandEvent& event) override;
    void OnEncryptChip(wxCommandEvent& event) override;
    // Tool → Firmware Update (MainFrameFirmwareUpdate.cpp).
    void OnFirmwareUpdate(wxCommandEvent& event) override;

private:
    MainFrame();
    ~MainFrame() override;

    void InitStatusBar();
    // Home page: lists the configuration folder.
    void LoadConfigNames();
    // The name of the configuration last loaded; empty before the first load.
    wxString CurrentConfigName() const;
    bool CheckNewConfigName(const wxString& name);
    // The bodies of New Config and import, once unsaved changes are settled.
    void CreateNewConfig();
    void ImportConfig();
    // Unsaved changes of the job (MainFrameUnsavedChanges.cpp). Asks "Save
    // changes to NAME?" when the job differs from its file. GoOn: nothing to
    // save, or Don't Save; the caller goes on now. SavingFirst: the save is
    // queued and `afterSave` runs once it has written the file. Stay: the
    // user cancelled.
    enum class UnsavedChangesAnswer { GoOn, SavingFirst, Stay };
    UnsavedChangesAnswer AskAboutUnsavedChanges(std::function<void()> afterSave);
    // Runs `goOn` now, after the save, or never (cancelled).
    void GoOnUnlessCancelled(const std::function<void()>& goOn);
    // Whether a close that may be refused can go ahead now.
    bool MayCloseNow();
    // The configuration list shows the loaded configuration again.
    void ShowCurrentConfigName();
    void OnUserConfigDropDown(wxCommandEvent& event);
    void ShowWarning(const wxString& text);
    void ShowError(const wxString& text);
    // Settings file at start and exit (MainFrameLanguage.cpp).
    void LoadAppSettings();
    void SaveLanguageSetting();
    void TickLanguageItem();
    void MakeRoomForTheTexts();
    // The language's texts on a page built after ApplyLanguage.
    void ShowLanguageOnPage(wxWindow& page);
    // Whether ApplyLanguage has written the language's texts into the window.
    bool m_languageShown = false;
    // The texts a language switch must leave as they are: what the settings
    // and the engine told, and the device's option names on the Home page.
    void RestoreStateTexts();
    // A status field as it is shown; SetStatus also keeps it as reported.
    void ShowStatusField(int field, const wxString& text, bool warn);

    // Update command helpers (MainFrameUpdateCommands.cpp).
    UpdateManager& Updates();
    bool IsOperationRunning() const;
    UpdateOutcome RunUpdateCheck();
    void ShowUpdateOutcome(const UpdateOutcome& outcome);
    // Loads the catalogue's families; the Settings page lists their devices
    // once it is built.
    void LoadDeviceCatalogue();
    void OnSettingsPageBuilt() override;
    void OnDataPageBuilt() override;
    // The two handler families of the Settings page: a check box stores its
    // state, a text control its text, each in one field of the job.
    void StoreFlag(bool ProgramConfigRecord::*field, const wxCommandEvent& event);
    void StoreText(std::string ProgramConfigRecord::*field, const wxCommandEvent& event);
    // Opens the sector dialog and keeps its choice on OK.
    void ChooseEraseSectors();
    // Home page: one row of the option block.
    void ShowOptionSummaryRow(int position, const wxString& label, const wxString& value);
    // Blank Check, Erase, Program, Verify: needs a selected memory unit.
    void StartMemoryOperation(const wxString& logText, void (ProgramManager::*start)());
    // Read or Write of the Data page's selected table.
    void StartMemoryUnitCommand(bool read);
    // Firmware update steps after the box answered the version query.
    void OnProgrammerVersion(bool ok, const std::array<uint8_t, 8>& version,
                             const wxString& message);
    void OfferFirmwareUpdate(const wxString& currentVersion);
    void LoadWindowIcon();
    void CreateToolBar();
    // The Stop tool and the Esc key end the running device operation after
    // its current block (MainFrameStop.cpp).
    void SetUpStop();
    // The Automatic command and its panel beside the log (MainFrameAutomatic.cpp).
    void SetUpAutomatic();
    void OnAutomatic(wxCommandEvent& event);
    void OnAutomaticUpdate(wxUpdateUIEvent& event);
    bool IsAutomaticRunning() const;
    void OnStopOperation(wxCommandEvent& event);
    void OnStopOperationUpdate(wxUpdateUIEvent& event);
    void OnCharHook(wxKeyEvent& event);
    bool CanStopOperation() const;
    void StopRunningWork();
    void HidePulseGauge();
    std::unique_ptr<StatusBarProgress> m_blockProgress;
    void MakeRoomForThePages();
    void ShowHomePage(wxCommandEvent& event);
    void ShowDataPage(wxCommandEvent& event);
    void ShowSettingsPage(wxCommandEvent& event);

    static MainFrame* s_instance;
    static bool s_closed;

    // The traceability log of the window's operations (MainFrameTraceLog.cpp).
public:
    // Where the log is: empty for the user's data folder (tests name another).
    void SetTraceLocation(const std::string& location);
    WindowTraceRecorder* TraceRecorder() const { return m_traceRecorder.get(); }

private:
    void LoadTraceLogSetting();
    void ApplyLogOperations(bool on);
    void AttachTraceRecorder(IOperationRecorder* recorder);
    void OnLogOperationsChecked(wxCommandEvent& event) override;
    // The "Log operations" choice, kept here while the Settings page is not built.
    bool m_logOperations = true;
    std::string m_traceLocation;
    std::unique_ptr<WindowTraceRecorder> m_traceRecorder;

    wxToolBar* m_toolBar = nullptr;
    MessageBoxFunction m_messageBox;
    ModalFunction m_showModal;
    FileChooserFunction m_chooseFile;
    AboutBoxFunction m_showAbout;
    wxString m_appName;
    // The title the settings file gave at start-up; none before it is read.
    std::optional<wxString> m_settingsTitle;
    // The last text reported on each status field; none before the first.
    struct ReportedStatus {
        wxString text;
        bool warn = false;
    };
    std::array<std::optional<ReportedStatus>, 3> m_reportedStatus;
    // The option block's labels as the device named them; empty while the
    // block shows the language's "Option1:" to "Option5:".
    std::array<wxString, 5> m_optionSummaryLabels;
    wxString m_appVersion;
    wxString m_firmwareVersion;
    UpdateManager* m_updateManager = nullptr;
    // An EEPROM byte as typed: padded or refused (with a message box); on
    // true `text` is what the cell takes.
    bool ValidateEepromByte(int row, int column, wxString& text);
    // The popup's Generate Table: empty rows over the device's EEPROM area.
    void GenerateEepromTable();
    // The grids' popups: Save Flash Data on the Flash grid; Load EEPROM
    // Data, Save EEPROM Data and Generate Table on the EEPROM grid.
    void CreateGridMenus();
    // Writes the Flash or EEPROM table to an image file the user chooses
    // (MainFrameSaveTable.cpp).
    void SaveTableData(DataView view);
    std::unique_ptr<wxMenu> m_flashMenu;
    void LoadEepromData();
    std::unique_ptr<wxMenu> m_eepromMenu;
    int m_eepromPopupRow = -1;
    PopupMenuFunction m_popupMenu = PopupMenuAtMouse;
    // The EEPROM cell being edited and its text before the edit.
    int m_eepromEditRow = -1;
    int m_eepromEditColumn = -1;
    wxString m_eepromEditBefore;
    // The table and option rows of ShowOptionTable, without the Home refresh.
    void FillOptionTable(const ProgramConfigRecord& config, bool keep);
    // The properties the Options table holds for the job's options; the
    // layout's placeholder is not among them.
    std::vector<wxPGProperty*> m_optionProperties;
    // The checksum of the last grid fill; empty before the first.
    wxString m_crcText;
    // The memory operate dialog's Read and Write (MainFrameMemoryDialogs.cpp).
    SingleAddressStart m_startSingleAddressRead;
    SingleAddressStart m_startSingleAddressWrite;
};
