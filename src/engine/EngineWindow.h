#pragma once

#include "AutomaticStatus.h"
#include "BlockProgress.h"
#include "LogLevel.h"

#include "jobs/ProgramConfigRecord.h"

#include <wx/string.h>

#include <optional>
#include <vector>

// The narrow window the engine reports through. The main window implements it;
// engine tests use a recorder. Every call happens on the GUI thread: workers
// reach it only through completions, pending events and ProgramManager::AskUser.
class IEngineWindow {
public:
    enum class MessageKind { Information, Warning, Error };
    enum class DataView { Flash, Eeprom, Options, Settings };

    virtual ~IEngineWindow() = default;

    // One line of the output log.
    virtual void Log(const wxString& text, LogLevel level) = 0;
    // Status bar field 0 (connection), 1 (device) or 2 (last message); `warn`
    // highlights the bar when field 2 carries a failure.
    virtual void SetStatus(int field, const wxString& text, bool warn) = 0;
    // Progress gauge: values above 100 show as a full bar.
    virtual void ShowProgress(int value) = 0;
    virtual void HideProgress() = 0;
    // Reload one data view from the engine's current job.
    virtual void RefreshDataView(DataView view) = 0;
    // The data pages: the list of NVR areas for a device, the whole job, and
    // the Flash and EEPROM tables after an image load.
    virtual void ShowEepromAreas(const wxString& deviceName) { (void)deviceName; }
    virtual void ShowConfiguration(const ProgramConfigRecord& config) { (void)config; }
    // The rows are the job's own, shared: nothing is copied to show them.
    virtual void ShowFlashData(const SharedRows& rows) { (void)rows; }
    virtual void ShowEepromData(const SharedRows& rows) { (void)rows; }
    // A modal message box with one OK button.
    virtual void ShowMessage(MessageKind kind, const wxString& text) = 0;
    // A modal yes/no question; true for yes.
    virtual bool AskYesNo(const wxString& title, const wxString& text) = 0;
    // A modal question with OK and Cancel buttons ("Error" caption for the
    // range questions); true for OK. Engine operations ask it through
    // ProgramManager::AskUser, which answers Cancel while the window closes.
    virtual bool AskOkCancel(const wxString& caption, const wxString& text) = 0;

    // ---- Read-back, table writes and protection --------------------------------
    // The Options table rebuilt from the job's device, keeping the values the
    // job's option rows already hold (after the options were read back).
    virtual void ShowOptionTable(const ProgramConfigRecord& config) { (void)config; }
    // Asks whether to protect the chip; false (Cancel) until a window asks.
    virtual bool ConfirmEncrypt() { return false; }
    // The rows a table write sends for the Flash or EEPROM view, as the table
    // shows them; none: the job's own rows.
    virtual std::optional<SharedRows> TableRowsForWrite(DataView view)
    {
        (void)view;
        return std::nullopt;
    }

    // ---- Real progress, for listeners beyond the window ----------------------
    // The window shows the pulse and leaves these empty. Both come on the GUI
    // thread: progress now and then while blocks go out, the totals once,
    // just before the completion's log lines.
    virtual void ShowBlockProgress(const BlockProgress& progress) { (void)progress; }
    virtual void ShowOperationTotals(const OperationTotals& totals) { (void)totals; }

    // ---- Automatic mode ---------------------------------------------------------
    // The target watch saw a board placed (with its identifier) or taken off.
    virtual void ShowTargetPresence(bool placed, const wxString& targetId)
    {
        (void)placed;
        (void)targetId;
    }
    // Automatic mode changed phase, or a board got its verdict.
    virtual void ShowAutomatic(const AutomaticStatus& status) { (void)status; }
};
