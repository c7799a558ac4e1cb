// Start operations and completions: the GUI thread's side of every request.

#include "ProgramManager.h"

#include "DeviceRequests.h"
#include "FileRequests.h"
#include "ImageFit.h"
#include "catalogue/DeviceCatalogue.h"
#include "jobs/ProgramConfigFile.h"

#include <algorithm>

namespace {

// Each start operation hands its interval to Post together with the request, and the completion of
// that request ends the pulse through StopProgressPulse.
constexpr int kDevicePulseMs = 100;
constexpr int kFilePulseMs = 100;
constexpr int kFlashFilePulseMs = 400;

} // namespace

// ---- Start operations -------------------------------------------------------------

OperationState ProgramManager::Snapshot(const char* operation) const
{
    // The request works from this copy of the job, so edits made on the GUI thread while it is
    // queued or running do not change the job it was started with.
    OperationState state;
    // Only the pointer is kept, so the text must outlive the request. The string literals passed
    // by the start operations do.
    state.operation = operation;
    state.job = m_config;
    state.chosenSectors = m_chosenSectors;
    // The identifier to fall back on when the operation makes no connection of its own:
    // DescriptionFor and DescriptionForTarget prefer connectedTargetId and use this one otherwise.
    state.knownTargetId = m_targetId;
    return state;
}

void ProgramManager::StartConnect()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new ConnectRequest(this, Snapshot("connect")));
}

void ProgramManager::StartBlankCheck()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new BlankCheckRequset(this, Snapshot("blank")));
}

void ProgramManager::StartErase()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new EraseRequest(this, Snapshot("erase")));
}

void ProgramManager::StartProgram()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new ProgramRequest(this, Snapshot("program")));
}

void ProgramManager::StartVerify()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new VerifyRequest(this, Snapshot("verify")));
}

void ProgramManager::StartLoadProgramConfig(const wxString& path)
{
    Post(WorkerQueue::File, kFilePulseMs, new LoadProgramConfigRequest(this, path));
}

void ProgramManager::StartSaveProgramConfig(std::function<void()> thenIfSaved)
{
    // The job and the file it came from, taken together here. Asking the
    // factory instead would wait while the file thread builds another
    // configuration, and would name that one: the old job would overwrite it.
    Post(WorkerQueue::File, kFilePulseMs,
         new SaveProgramConfigRequest(this, m_configPath, Snapshot(), std::move(thenIfSaved)));
}

void ProgramManager::StartSaveProgramConfigAs(const wxString& path)
{
    Post(WorkerQueue::File, kFilePulseMs,
         new SaveProgramConfigAsRequest(this, m_configPath, path, Snapshot()));
}

void ProgramManager::StartLoadFlashFile(const wxString& path)
{
    Post(WorkerQueue::File, kFlashFilePulseMs, new LoadProgramFlashFileRequest(this, path));
}

void ProgramManager::StartLoadEepromFile(const wxString& path)
{
    Post(WorkerQueue::File, kFilePulseMs, new LoadProgramEepromFileRequest(this, path));
}

// ---- Completions ------------------------------------------------------------------

void ProgramManager::Report(bool ok, const wxString& message)
{
    if (!m_window)
        return;
    m_window->Log(message, ok ? LevelSuccess : LevelError);
    m_window->SetStatus(2, message, !ok);
}

// Brings a request's findings back into the manager's members, which change on the GUI thread
// only. An optional left unset keeps the present value. A selectedDeviceName that is set but empty
// is different: DescriptionFor found no item for the target, and the job's device name is cleared.
void ProgramManager::ApplyState(const OperationState& state)
{
    if (state.connectedTargetId)
        m_targetId = *state.connectedTargetId;
    if (state.selectedDeviceName)
        SelectDevice(wxString::FromUTF8(*state.selectedDeviceName));
}

void ProgramManager::ShowConnectedDevice(const wxString& targetId)
{
    if (!m_window)
        return;
    m_window->SetStatus(1, "Device: " + DeviceNameForTarget(targetId), false);
    m_window->SetStatus(0, "Connected.", false);
}

// Handles the event PostConnectUpdate queues from within an operation, so the window can show the
// target before that operation's completion arrives.
void ProgramManager::OnUpdateConnect(wxThreadEvent& event)
{
    m_targetId = event.GetString();
    ShowConnectedDevice(m_targetId);
}

void ProgramManager::OnConnectDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    // Has to come before the success branch: the mismatch check, the device name and the EEPROM
    // areas all read the m_targetId it sets.
    ApplyState(state);
    if (ok) {
        const wxString text = "Successful to connect target.";
        Report(true, text);
        // Program still goes by the target; the user should know before.
        if (const wxString mismatch = DeviceMismatchText(); !mismatch.empty() && m_window)
            m_window->Log(mismatch, LevelWarning);
        ShowConnectedDevice(m_targetId);
        if (m_window)
            m_window->ShowEepromAreas(m_targetId);
        // Connect leaves the bare target identifier in state.message on success, so the record is
        // given the readable text instead.
        RecordCompletion(true, state, text);
        return;
    }
    Report(false, state.message);
    if (m_window) {
        m_window->SetStatus(1, "Device: ", false);
        m_window->SetStatus(0, "Disconnected.", false);
    }
    RecordCompletion(false, state);
    // Operations queued behind a failed connection must not run against an
    // absent target.
    ClearQueue(WorkerQueue::Program);
}

// Also the first step of OnAutomaticBoardDone, so a board and a single operation are reported the
// same way. Here ok tells whether the operation was carried through, while each area carries its
// own verdict.
void ProgramManager::OnOperationDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    ApplyState(state);
    if (m_window)
        m_window->ShowOperationTotals(state.progress.totals);
    ReportAreas(ok, state);
    // An operation can run to its end and still find a bad area: with ok true and one area failed,
    // the record says failed.
    const bool badVerdict =
        std::any_of(state.areas.begin(), state.areas.end(),
                    [](const OperationState::AreaReport& area) { return area.failed; });
    RecordCompletion(ok && !badVerdict, state);
}

// An empty message stands for the one in the state. The record is for the operation as a whole and
// carries no end time of its own, hence the nullopt.
void ProgramManager::RecordCompletion(bool ok, const OperationState& state, const wxString& message)
{
    // Only the device operations started by name are records; read-backs and
    // the like that share the completion have none.
    if (*state.operation != '\0')
        RecordOperation({state.operation, ok, message.empty() ? state.message : message,
                         state.seconds, std::nullopt},
                        state);
}

void ProgramManager::RecordOperation(const OperationState::StepReport& step,
                                     const OperationState& state)
{
    if (!m_recorder)
        return;
    CompletedOperation done;
    done.operation = step.operation;
    done.ok = step.ok;
    done.message = step.message.utf8_string();
    done.seconds = step.seconds;
    done.ended = step.ended;
    done.boxSerial = state.boxSerial;
    // The target this operation connected to comes first; without a connection of its own, the
    // last known target is named.
    done.targetId = (state.connectedTargetId ? *state.connectedTargetId : m_targetId).utf8_string();
    done.device = state.job.MemoryDeviceName;
    done.jobFile = m_configPath.utf8_string();
    done.flashFile = state.job.TargetFile;
    m_recorder->OnOperationCompleted(done);
}

// Cuts the message at the areas' character ranges, where end is one past the last character. With
// ok true, a message of 50 characters and the areas 10 to 30 (good) and 30 to 50 (failed),
// characters 0 to 9 and 10 to 29 are logged as successes and 30 to 49 as an error. The status bar
// then gets the whole message marked as an error.
void ProgramManager::ReportAreas(bool ok, const OperationState& state)
{
    if (!m_window)
        return;
    // Each area's lines at their own level: a Flash that failed does not turn
    // "EEProm: Successful to program." red, and a target's bad verdict never
    // looks like a success. Lines outside the areas (program mode) follow the
    // result.
    const wxString& message = state.message;
    bool anyFailed = !ok;
    // Everything before this offset has been logged. It never moves back, so no character is
    // logged twice.
    size_t written = 0;
    auto log = [&](size_t end, bool failed) {
        if (end > written)
            m_window->Log(message.substr(written, end - written),
                          failed ? LevelError : LevelSuccess);
        written = std::max(written, end);
    };
    for (const OperationState::AreaReport& area : state.areas) {
        // An area that overlaps logged text or reaches past the message gets no line of its own;
        // its unlogged text goes out with the next piece.
        if (area.begin < written || area.end > message.length())
            continue;
        // The text between the previous area and this one follows the overall result.
        log(area.begin, !ok);
        log(area.end, area.failed);
        anyFailed = anyFailed || area.failed;
    }
    log(message.length(), !ok);
    m_window->SetStatus(2, message, anyFailed);
}

void ProgramManager::OnConfigLoaded(bool ok, const OperationState& state,
                                    ProgramConfigRecord& loaded, const wxString& path)
{
    StopProgressPulse();
    // A failed load leaves the current job, its path and its filed copy untouched.
    if (!ok) {
        if (m_window) {
            if (state.openFailed)
                m_window->ShowMessage(IEngineWindow::MessageKind::Error, kOpenConfigFailedText);
            m_window->Log(state.message, LevelError);
        }
        return;
    }
    m_config = std::move(loaded);
    m_configPath = path;
    // The Flash rows now come from a file; loading a Flash file clears the flag for the same
    // reason.
    m_flashReadBack = false;
    if (m_window)
        m_window->Log(state.message, LevelSuccess);
    // Needs the new job in place, because SelectDevice writes the name into m_config. It precedes
    // ShowConfiguration so that the pages are filled with the job's own device selected.
    SelectDevice(wxString::FromUTF8(m_config.MemoryDeviceName));
    if (m_window)
        m_window->ShowConfiguration(m_config);
    // Taken after the window showed the job: filling the pages may tidy it
    // (the option rows follow the device), which is not an edit.
    m_jobAsFiled = m_config;
}

void ProgramManager::OnConfigSaved(bool ok, const OperationState& state, const wxString& path)
{
    StopProgressPulse();
    // Another configuration may have been loaded while the file was written; the saved job is then
    // not the one on screen. The filed copy is the snapshot that was written, not m_config, so
    // edits made during the save still differ from it.
    if (ok && path == m_configPath)
        m_jobAsFiled = state.job;
    if (!m_window)
        return;
    if (!ok) {
        if (state.saveFailed)
            m_window->ShowMessage(IEngineWindow::MessageKind::Error, kWriteConfigFailedText);
        m_window->Log(state.message, LevelError);
        return;
    }
    m_window->Log(state.message, LevelSuccess);
    m_window->ShowConfiguration(m_config);
    m_window->SetStatus(2, "Successful to save.", false);
}

// Writes a copy only: m_configPath and m_jobAsFiled stay as they are, so a later plain save still
// goes to the original file.
void ProgramManager::OnConfigSavedAs(bool ok, const OperationState& state)
{
    StopProgressPulse();
    if (!m_window)
        return;
    if (!ok) {
        m_window->ShowMessage(IEngineWindow::MessageKind::Error, kWriteConfigFailedText);
        m_window->Log(state.message, LevelError);
        return;
    }
    m_window->Log(state.message, LevelSuccess);
}

// On success rows must hold an image, since it is dereferenced for the fit check. On failure the
// previous image stays in the job.
void ProgramManager::OnFlashFileLoaded(bool ok, const OperationState& state, SharedRows& rows)
{
    if (ok) {
        m_config.ProgramFlashData = std::move(rows);
        m_flashReadBack = false;
        if (m_window) {
            m_window->Log(state.message, LevelSuccess);
            m_window->ShowFlashData(m_config.ProgramFlashData);
        }
        WarnIfImageDoesNotFit(*m_config.ProgramFlashData, true);
    } else if (m_window) {
        m_window->Log(state.message, LevelError);
    }
    StopProgressPulse();
}

void ProgramManager::OnEepromFileLoaded(bool ok, const OperationState& state, SharedRows& rows)
{
    StopProgressPulse();
    if (ok) {
        m_config.ProgramEEPROMData = std::move(rows);
        if (m_window) {
            m_window->Log(state.message, LevelSuccess);
            m_window->ShowEepromData(m_config.ProgramEEPROMData);
        }
        WarnIfImageDoesNotFit(*m_config.ProgramEEPROMData, false);
    } else if (m_window) {
        m_window->Log(state.message, LevelError);
    }
}

// Only warns: the image stays loaded even when rows lie outside the memory.
void ProgramManager::WarnIfImageDoesNotFit(const RowList& rows, bool flash)
{
    if (!m_window)
        return;
    // Program holds the image against the connected target's description;
    // before a connection the job's device is the best forecast of it.
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    DeviceDescription description;
    if (!m_targetId.empty())
        description = catalogue.FindDescription(m_targetId);
    // Reached with both addresses empty when no target is known yet or the catalogue gave no
    // memory layout for it.
    if (description.core.flashAddress.empty() && description.core.eepromAddress.empty())
        description = catalogue.GetCurrentDescription();
    const DeviceCore& core = description.core;
    // The image is held against the address and size of its own memory; an empty result means
    // there is nothing to warn about.
    const std::optional<ImageMisfit> misfit =
        flash ? FindImageMisfit(rows, core.flashAddress, core.flashSize)
              : FindImageMisfit(rows, core.eepromAddress, core.eepromSize);
    if (!misfit)
        return;
    m_window->Log(wxString::Format(kImageOutsideText, misfit->outside, flash ? "Flash" : "EEPROM",
                                   misfit->first, misfit->last),
                  LevelWarning);
}
