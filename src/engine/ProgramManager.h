#pragma once

#include "AutomaticStatus.h"
#include "DownloadRecord.h"
#include "EngineWindow.h"
#include "OperationRecorder.h"
#include "OperationState.h"
#include "OperationStop.h"
#include "ReadBackState.h"
#include "RowGrouping.h"
#include "SingleAddressDialog.h"
#include "WorkerThreads.h"
#include "catalogue/DeviceRecords.h"
#include "jobs/ProgramConfigRecord.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ThreadRequest;
class UsbmsFile;

// The engine's single object: owns the current job, starts operations as
// requests on the two worker threads, drives the progress pulse and reports
// results to the window on the GUI thread.
//
// Threads: the job and every other member below is read and written on the GUI
// thread only. A request carries a snapshot of what it needs (OperationState)
// and the worker-side operations (Connect, Do...) work on that snapshot; the
// completion applies the outcome here.
class ProgramManager : public wxEvtHandler {
public:
    // How much the pulse counter grows per tick.
    static constexpr int kPulseStep = 3;
    // What a request reports when its queue has no worker.
    static constexpr const char* kNoProgramWorkerText =
        "The worker thread for device operations could not be started.";
    static constexpr const char* kNoFileWorkerText =
        "The worker thread for files could not be started.";
    // The line after "Failed to Connect USB.": what the user can check.
    static constexpr const char* kOpenRefusedHint =
        "The programmer is attached but cannot be opened: this user has no access to its "
        "device node. Install the udev rule 70-velkprog.rules as the README says.";
    static constexpr const char* kNoBoxHint =
        "No programmer was found on USB: check the cable, and that the box is listed with the "
        "USB identifier 0483:E75E (lsusb).";
    // The line after "Failed to Connect." when the identification names no
    // chip: all zeros, or bytes no chip's name holds (%s: the bytes in hex).
    static constexpr const char* kImplausibleTargetText =
        "The target answered %s, which is no chip's identifier: check that the target is "
        "attached and powered, then connect again.";
    // The line after "Failed to Connect." when no device list names the
    // target (%s: the identifier).
    static constexpr const char* kUnknownTargetText =
        "The target identifies itself as \"%s\", which no device list names.";
    // Logged as a warning after a connection whose target is another device
    // than the job's (%s: the job's device, then the target's).
    static constexpr const char* kDeviceMismatchText =
        "The job is for %s but the target is %s: choose the target's device or connect the "
        "right chip.";
    // Logged as a warning when a loaded image reaches outside the chip's area
    // (%08X: the first address outside; %s: the area; %08X, %08X: its first
    // and last address).
    static constexpr const char* kImageOutsideText =
        "The image has data at 0x%08X, outside the %s window 0x%08X to 0x%08X; Program will "
        "refuse it.";
    // A sector erase with no sector chosen.
    static constexpr const char* kNoSectorChosenText = "No sector was chosen to erase.\n";
    // Told when the window closes during a firmware transfer.
    static constexpr const char* kFinishingFirmwareText =
        "The programmer's firmware update is finished before the program ends.";
    // Pause before the second identification attempt.
    static constexpr std::chrono::milliseconds kIdentifyRetryPause{2000};

    // The one manager of the application, created on first use; its
    // constructor starts the workers.
    static ProgramManager& Instance();
    // Whether Instance() has created the manager yet.
    static bool Exists();

    // Tests build their own managers; the application uses Instance().
    ProgramManager();
    ~ProgramManager() override;

    // The window the engine reports to; null detaches it.
    void SetWindow(IEngineWindow* window);
    IEngineWindow* GetWindow() const { return m_window; }
    // Told of every device operation's end (the traceability log); null
    // tells nobody. The recorder outlives its use here.
    void SetOperationRecorder(IOperationRecorder* recorder) { m_recorder = recorder; }

    // ---- GUI thread: the job -------------------------------------------------
    ProgramConfigRecord& Config() { return m_config; }
    const ProgramConfigRecord& Config() const { return m_config; }
    const wxString& TargetId() const { return m_targetId; }
    // NVR sectors chosen for sector erase.
    const std::vector<wxString>& ChosenSectors() const { return m_chosenSectors; }
    void SetChosenSectors(std::vector<wxString> sectors) { m_chosenSectors = std::move(sectors); }
    bool FlashReadBack() const { return m_flashReadBack; }
    const wxString& ConfigPath() const { return m_configPath; }
    // Whether the job differs from what its file held when it was last loaded
    // or saved (ProgramManagerJobState.cpp). False while no configuration is
    // loaded: there is no file to save the job to.
    bool JobChanged() const;

    // Makes `name` the job's device and the catalogue's current device.
    void SelectDevice(const wxString& name);
    // The description the operations and the window use (see DescriptionFor).
    DeviceDescription CurrentDeviceDescription();
    // The device name shown for a target identifier, "Unknow" when none matches.
    static wxString DeviceNameForTarget(const wxString& targetId);

    // ---- GUI thread: start operations ----------------------------------------
    void StartConnect();
    void StartBlankCheck();
    void StartErase();
    void StartProgram();
    void StartVerify();
    void StartLoadProgramConfig(const wxString& path);
    // Writes the job to the file it was loaded from (the path of the last
    // successful load), both taken now: a load still pending cannot redirect it.
    // `thenIfSaved` runs on the GUI thread after the file was written.
    void StartSaveProgramConfig(std::function<void()> thenIfSaved = {});
    // Writes the job to `path`, starting from a copy of the job's own file.
    // The job's path and the kept configuration stay as they are.
    void StartSaveProgramConfigAs(const wxString& path);
    void StartLoadFlashFile(const wxString& path);
    void StartLoadEepromFile(const wxString& path);

    // Starts the pulse with the request's interval, then posts the request.
    // The queue takes ownership.
    void Post(WorkerQueue queue, int pulseIntervalMs, ThreadRequest* request);
    // Discards the requests of a queue not yet taken by its worker.
    void ClearQueue(WorkerQueue queue);
    // A snapshot of the job for a request being posted.
    // The job as a request takes it; `operation` names the request's record.
    OperationState Snapshot(const char* operation = "") const;

    // ---- Pulse ---------------------------------------------------------------
    void StartProgressPulse(int intervalMs);
    void StopProgressPulse();
    // One tick of the pulse timer (public so the pulse can be driven directly).
    void AdvancePulse();
    bool IsPulseRunning() const { return m_pulseTimer.IsRunning(); }

    // ---- Worker side: operations on a request's state ------------------------
    bool Connect(OperationState& state);
    // The connect request's sequence: a target no device list names is not
    // taken for a connected one.
    bool ConnectKnownTarget(OperationState& state);
    bool EnterProgramMode(OperationState& state);
    bool ExitProgramMode(OperationState& state);
    bool DoBlankCheck(OperationState& state);
    bool DoErase(OperationState& state);
    bool DoProgram(OperationState& state);
    bool DoVerify(OperationState& state);
    // The description for the state's job: the catalogue's current one when it
    // has options, else the one whose device names occur in the target
    // identifier (noting that device as the job's device in the state).
    DeviceDescription DescriptionFor(OperationState& state);
    // Reports a reconnect to the GUI thread, which shows the device.
    void PostConnectUpdate(const wxString& targetId);
    // Closes the link at the end of a device request, so the next request
    // enumerates again.
    void EndDeviceSession();
    // Whether the last failed open found a box that refused to be opened.
    bool LastOpenRefused();
    // Real progress: the blocks the selected areas will take, then each block
    // done, reported to the window through the GUI thread now and then.
    void PlanBlocks(OperationState& state, size_t blocks);
    void BlockDone(OperationState& state, size_t bytes);
    // The command blocks the rows travel in.
    static size_t CountBlocks(const RowList& rows);

    // Command blocks through the device object.
    bool DeviceRead(uint8_t command, uint16_t parameter, uint32_t address, uint16_t length,
                    uint8_t* destination);
    bool DeviceWrite(uint8_t command, uint16_t parameter, uint32_t address, uint16_t length,
                     const uint8_t* source);
    bool DeviceWriteEnd(uint8_t command);
    // The status query: true for status 0; otherwise false with the status text
    // (empty when the query itself failed) and, if asked, the code (0 then).
    bool ReadStatus(wxString& text, uint8_t* code = nullptr);
    // Whether the last failed block ran out of time (its answer may be late).
    bool LastBlockTimedOut();

    // ---- Worker side: files ----------------------------------------------------
    bool LoadProgramConfig(const wxString& path, OperationState& state,
                           ProgramConfigRecord& loaded);
    bool SaveProgramConfig(const wxString& path, OperationState& state);
    bool SaveProgramConfigAs(const wxString& source, const wxString& target, OperationState& state);
    bool LoadImageFile(int kind, const wxString& path, const wxString& failureText,
                       OperationState& state, SharedRows& rows);

    // ---- GUI thread: completions ---------------------------------------------
    void OnConnectDone(bool ok, const OperationState& state);
    void OnOperationDone(bool ok, const OperationState& state);
    // Hands a device operation's end to the recorder; `message` in place of
    // the state's when the completion reports its own text.
    void RecordCompletion(bool ok, const OperationState& state,
                          const wxString& message = wxString());
    // Hands one operation of the request to the recorder.
    void RecordOperation(const OperationState::StepReport& step, const OperationState& state);
    void OnGuardFailed(const OperationState& state);
    // `path` becomes the configuration's path only when the load succeeded.
    void OnConfigLoaded(bool ok, const OperationState& state, ProgramConfigRecord& loaded,
                        const wxString& path);
    // `path` is the file written; it holds the job only while it is still
    // the job's own file (a load may have come in between).
    void OnConfigSaved(bool ok, const OperationState& state, const wxString& path);
    void OnConfigSavedAs(bool ok, const OperationState& state);
    void OnFlashFileLoaded(bool ok, const OperationState& state, SharedRows& rows);
    void OnEepromFileLoaded(bool ok, const OperationState& state, SharedRows& rows);

    // ---- Programmer download and firmware update -------------------------------
    // GUI thread: hand the whole job to the box; replace the box's firmware
    // with the image the update manager names (taken now).
    void StartSequence();
    void StartFirmwareUpdate();
    // Worker side. Each request looks the description up once and builds its
    // own record; the manager keeps neither.
    bool DoStartDownload(OperationState& state, DownloadRecordBytes& record);
    bool DownloadPart(OperationState& state, uint16_t part, const DeviceDescription& description,
                      DownloadRecordBytes& record);
    // The data package of `rows` for `area` (2 EEPROM, 3 Flash) with the range
    // test against the chip; its size, 0 on failure.
    size_t BuildPackage(OperationState& state, const RowList& rows, uint16_t area,
                        const DeviceDescription& description, std::vector<uint8_t>& package);
    size_t BuildOptionPackage(OperationState& state, const DeviceDescription& description,
                              std::vector<uint8_t>& package);
    bool BuildInfoRecord(OperationState& state, const DeviceDescription& description,
                         DownloadRecordBytes& record);
    bool DownloadBlock(OperationState& state, uint16_t part, uint16_t length, const uint8_t* bytes);
    bool DownloadEnd(OperationState& state);
    bool DoFirmwareUpdate(OperationState& state, const FirmwareSource& source);
    // GUI thread: completions.
    void OnStartDone(bool ok, const OperationState& state);
    void OnFirmwareUpdateDone(bool ok, const OperationState& state);

    // Worker threads only: shows a question on the GUI thread and waits for the
    // answer. Gives `answerIfClosing` at once when the application is closing.
    int AskUser(const std::function<int(IEngineWindow&)>& question, int answerIfClosing);
    // Worker threads: waits, or less if the application closes. False if it did.
    bool WaitUnlessStopping(std::chrono::milliseconds duration);

    // ---- Read-back, single address, protection, target clearing ----------------
    // (ProgramManagerReadBack.cpp, ProgramManagerProtection.cpp,
    // ProgramManagerReadBackStarts.cpp.) The GUI thread's choices travel in
    // each request, taken when it is posted; the worker side works on them
    // and the completions apply the results here.

    // GUI thread: the memory unit (MemoryUnit) and the NVR area the next
    // memory-unit read or write works on, as the Data page chose them.
    void SetSelectedMemoryUnit(int unit) { m_selectedMemoryUnit = unit; }
    int SelectedMemoryUnit() const { return m_selectedMemoryUnit; }
    void SetSelectedNvrAreaName(const wxString& name) { m_selectedNvrAreaName = name; }
    const wxString& SelectedNvrAreaName() const { return m_selectedNvrAreaName; }

    // GUI thread: start operations.
    void StartReadMemUnit();
    void StartWriteMemUnit();
    void StartReadSignalAddr(SingleAddressDialogLink dialog);
    void StartWriteSingleAddr(SingleAddressDialogLink dialog);
    // Reads the protection state, asks the window to confirm and protects the chip.
    void EncryptChip();
    void StartClearTarget();
    // The programmer's version block, handed to `done` on the GUI thread; on
    // failure `ok` is false and `message` says why.
    using VersionDone =
        std::function<void(bool ok, const ProgrammerVersion& version, const wxString& message)>;
    void StartReadProgrammerVersion(VersionDone done);

    // Worker side.
    // The description whose device name is the connected target's identifier.
    DeviceDescription TargetDescription(const OperationState& state);
    bool ReadProtectionState(OperationState& state, const DeviceDescription& description,
                             ProtectionState& protection);
    bool DoReadMemUnit(OperationState& state, MemoryUnitState& unit);
    bool DoWriteMemUnit(OperationState& state, MemoryUnitState& unit);
    // `byte` receives the byte read.
    bool DoReadSignalAddr(OperationState& state, const SingleAddressState& single, uint8_t& byte);
    bool DoWriteSingleAddr(OperationState& state, const SingleAddressState& single);
    // The Encrypt exchange: the protection state, the question, the write.
    bool DoEncryptChip(OperationState& state);
    bool DoClearTarget(OperationState& state);
    bool ReadProgrammerVersion(OperationState& state, ProgrammerVersion& version);

    // GUI thread: completions.
    void OnReadMemUnitDone(bool ok, const OperationState& state, MemoryUnitState& unit);
    void OnWriteMemUnitDone(bool ok, const OperationState& state);
    void OnReadSignalAddrDone(bool ok, const OperationState& state,
                              const SingleAddressState& single);
    void OnEncryptDone(bool ok, const OperationState& state);
    void OnClearTargetDone(bool ok, const OperationState& state);

    // GUI thread, when the main window closes: discards queued requests, lets a
    // running request end (its waits are bounded) and stops both workers.
    void Shutdown();
    // True once Shutdown has begun, or the user stopped the running device
    // operation; long operations check it between blocks.
    bool IsStopping() const { return m_stopping.load() || m_stop->Reached(); }

    // ---- The user's stop (ProgramManagerStop.cpp) -----------------------------
    // GUI thread: the running device operation ends after its current block
    // and leaves program mode; the device operations queued behind it are
    // dropped. A firmware transfer that has begun is finished. Later
    // operations run as usual.
    static constexpr const char* kStoppingText =
        "Stopping after the current block; the operations waiting behind it are dropped.";
    static constexpr const char* kStoppedText = "Stopped by the user.";
    // Told when the stop comes during a firmware transfer that has begun.
    static constexpr const char* kFirmwareFinishesFirstText =
        "The programmer's firmware update has begun and is finished first.";
    // What the line of the area the stop ended says the chip and the table
    // hold now, after the area's heading ("Flash: ").
    static constexpr const char* kStoppedPartWrittenText =
        "stopped; the chip holds part of the image.\n";
    static constexpr const char* kStoppedUnwrittenText =
        "stopped before its first block; this area of the chip is unchanged.\n";
    static constexpr const char* kStoppedPartErasedText =
        "stopped; the chosen sectors are only partly erased.\n";
    static constexpr const char* kStoppedVerifyText =
        "stopped; the comparison is incomplete, so nothing is known about this area.\n";
    static constexpr const char* kStoppedReadText = "stopped; the table is unchanged.\n";
    void StopOperation();
    // Whether a device operation is posted and not yet completed.
    bool IsOperationRunning() const { return m_stop->AnyUnfinished(); }
    // GUI thread, after the completion of an operation the stop cut short.
    void ReportStopped();

    // ---- Automatic mode (ProgramManagerAutomatic.cpp) --------------------------
    // A station that programs every board put on the box: the target watch
    // looks at the socket every kTargetWatchInterval while no operation runs;
    // a placed board gets the job's operations once and the next board comes
    // after it was taken off.
    static constexpr std::chrono::milliseconds kTargetWatchInterval{300};
    static constexpr const char* kAutomaticStartedText =
        "Automatic mode: waiting for a board on the programmer.";
    static constexpr const char* kAutomaticNoStepText =
        "The job selects no operation to run on each board: choose Erase, Blank Check, "
        "Program or Verify.";
    static constexpr const char* kTargetPlacedText = "Board placed: %s.";
    static constexpr const char* kTargetRemovedText = "Board removed.";
    static constexpr const char* kBoardPassedText = "Board passed.";
    static constexpr const char* kBoardFailedText = "Board failed.";
    static constexpr const char* kAutomaticEndingText =
        "Automatic mode ends when the board in progress is done.";
    static constexpr const char* kAutomaticEndedText = "Automatic mode ended.";
    static constexpr const char* kBoardDroppedText =
        "The board's operations were dropped before they ran; the board is started again.";
    // GUI thread. False, with the reason logged, when the job runs nothing.
    bool StartAutomatic();
    // Ends automatic mode now, or after the board in progress.
    void StopAutomatic();
    bool IsAutomaticRunning() const { return m_automatic.phase != AutomaticStatus::Phase::Off; }
    const AutomaticStatus& Automatic() const { return m_automatic; }
    // The watch alone, for a station that only wants to know (the presence
    // reaches the window through ShowTargetPresence).
    void StartTargetWatch();
    void StopTargetWatch();
    // Worker side: one identification exchange; true with the identifier when
    // a plausible target answered.
    bool IdentifyTarget(OperationState& state, wxString& targetId);
    // GUI thread: completions.
    void OnTargetPresence(bool placed, const wxString& targetId);
    void OnAutomaticBoardDone(bool passed, const OperationState& state);
    // The board's request was dropped before it ran: the board is taken as
    // newly placed, so the next look starts it again.
    void OnAutomaticBoardDropped();

private:
    void OnTargetWatchTimer(wxTimerEvent& event);
    void StartBoard();
    void EndAutomatic();
    void ShowAutomatic();

    void OnPulseTimer(wxTimerEvent& event);
    void OnProcessLine(wxThreadEvent& event);
    void OnProcessEnd(wxThreadEvent& event);
    void OnProgramUpdate(wxThreadEvent& event);
    void OnUpdateConnect(wxThreadEvent& event);
    void OnBlockProgress(wxThreadEvent& event);
    // The planned blocks of blank check, erase, program and verify.
    size_t EraseBlocksPlanned(const OperationState& state) const;
    size_t TransferBlocksPlanned(const OperationState& state) const;
    // Notes where a verify found the target's bytes differ from the job's.
    static void NoteDifference(OperationState& state, uint32_t address, uint64_t count);
    void ShowConnectedDevice(const wxString& targetId);
    // The warning for a job whose device is not the connected target's; empty
    // when they agree, or when the job names no device and the operations
    // follow the target.
    wxString DeviceMismatchText() const;
    // Warns at once of a loaded image that Program would refuse as reaching
    // outside the chip's Flash or EEPROM area.
    void WarnIfImageDoesNotFit(const RowList& rows, bool flash);
    void ApplyState(const OperationState& state);
    void Report(bool ok, const wxString& message);
    void ReportAreas(bool ok, const OperationState& state);
    std::shared_ptr<UsbmsFile> DeviceFile();

    // Memory operation helpers (worker side).
    // Whether the stop ends the area's work here; if so the area's line says
    // `left`, what the chip or the table is left with.
    bool StopsHere(OperationState& state, const char* left);
    bool BlankCheckArea(OperationState& state, uint16_t area);
    // The report texts of one kind of erase block.
    struct EraseTexts {
        const char* blockFailed;
        const char* statusFailed; // followed by the status text
        const char* eraseFailed;
        const char* erased;
    };
    bool EraseBlock(OperationState& state, const EraseTexts& texts, uint8_t command,
                    uint16_t parameter, uint32_t address);
    bool EraseArea(OperationState& state, uint16_t area, uint32_t address);
    bool EraseSectors(OperationState& state);
    // The description listing the connected target's identifier as a device name.
    DeviceDescription DescriptionForTarget(const OperationState& state);
    // False, with each area that does not fit named, when an image to program
    // reaches outside the chip's area as its description gives it.
    bool ImageFitsChip(OperationState& state);
    bool ProgramArea(OperationState& state, const RowList& rows, uint16_t area);
    // Whether every selected option's value can be told; names the first
    // that cannot.
    bool OptionsResolve(OperationState& state);
    bool ProgramOptions(OperationState& state);
    bool VerifyArea(OperationState& state, const RowList& rows, uint16_t area);
    bool VerifyOptions(OperationState& state);
    bool WriteBlock(OperationState& state, uint16_t area, uint32_t address, uint16_t length,
                    const uint8_t* bytes);
    bool ReadBlock(OperationState& state, uint16_t area, uint32_t address, uint16_t length,
                   uint8_t* destination);
    bool WriteEnd(OperationState& state);
    bool ReadEnd(OperationState& state);

    // Read-back and table writes (ProgramManagerReadBack.cpp).
    bool ReadArea(OperationState& state, MemoryUnitState& unit, uint16_t area);
    bool ReadNvr(OperationState& state, MemoryUnitState& unit);
    bool ReadRange(OperationState& state, uint16_t area, uint32_t start, uint64_t size,
                   SharedRows& rows);
    bool ReadOptions(OperationState& state, MemoryUnitState& unit);
    bool WriteTable(OperationState& state, MemoryUnitState& unit, uint16_t area);
    bool WriteNvr(OperationState& state, MemoryUnitState& unit);
    // Whether every row of the table lies in the chosen NVR area; names the
    // first that does not.
    bool NvrRowsInsideArea(OperationState& state, const MemoryUnitState& unit);
    bool WriteTableRows(OperationState& state, const SharedRows& rows, uint16_t area);
    bool IsNvrUnit(const MemoryUnitState& unit) const;
    // The single-address operations' common steps.
    bool SingleAddressOf(OperationState& state, const SingleAddressState& single,
                         const char* operation, uint32_t& address);
    // Download and firmware helpers (worker side).
    bool SendDownloadPackage(OperationState& state, uint16_t part,
                             const std::vector<uint8_t>& package);
    bool SendFirmwarePackage(OperationState& state, const std::vector<uint8_t>& package);
    // After the end marker: the box took the image and runs `imageVersion`.
    bool CheckFirmwareRuns(OperationState& state, const wxString& imageVersion);
    bool FirmwareUpdateRunning() const { return m_firmwareTransferRunning.load(); }

    static ProgramManager* s_instance;
    // Set while firmware pieces are on their way: closing then waits for the
    // transfer, as a box left with half a firmware may not start again.
    std::atomic<bool> m_firmwareTransferRunning{false};

    IEngineWindow* m_window = nullptr;
    IOperationRecorder* m_recorder = nullptr;
    std::atomic<bool> m_stopping{false};
    // Shared with the requests, which may outlive the manager's members in a
    // completion still pending when the manager goes.
    std::shared_ptr<OperationStop> m_stop = std::make_shared<OperationStop>();
    wxTimer m_pulseTimer;
    int m_pulseCounter = 0;

    ProgramConfigRecord m_config;
    wxString m_targetId;
    wxString m_configPath;
    // The job as its file holds it: taken when a load is shown and when a
    // save has written, compared with the job by JobChanged.
    ProgramConfigRecord m_jobAsFiled;
    const wxString m_familyText = "null";
    std::vector<wxString> m_chosenSectors;
    bool m_flashReadBack = false;
    int m_selectedMemoryUnit = MemoryUnit::Flash;
    wxString m_selectedNvrAreaName;

    std::unique_ptr<WorkerThreads> m_workers;

    wxTimer m_targetWatchTimer;
    // Set while a look at the socket is queued or running; the request
    // clears it when it ends, even when a queue clear drops it.
    std::shared_ptr<std::atomic<bool>> m_targetLookOutstanding =
        std::make_shared<std::atomic<bool>>(false);
    // What the watch saw last; none before its first look.
    std::optional<bool> m_targetPlaced;
    AutomaticStatus m_automatic;
};
