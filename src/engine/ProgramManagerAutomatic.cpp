// Automatic mode: the target watch and the board after board cycle.

#include "ProgramManager.h"

#include "DeviceRequests.h"

#include <ctime>

namespace {

constexpr int kBoardPulseMs = 100;

} // namespace

void ProgramManager::StartTargetWatch()
{
    wxCHECK_RET(wxThread::IsMain(), "StartTargetWatch runs on the GUI thread");
    if (m_stopping || m_targetWatchTimer.IsRunning())
        return;
    m_targetPlaced.reset();
    m_targetWatchTimer.Start(static_cast<int>(kTargetWatchInterval.count()), wxTIMER_CONTINUOUS);
}

void ProgramManager::StopTargetWatch()
{
    m_targetWatchTimer.Stop();
    m_targetPlaced.reset();
}

void ProgramManager::OnTargetWatchTimer(wxTimerEvent&)
{
    // A look never comes between the blocks of an operation: it waits until
    // the program queue has nothing of the user's, and one look at a time.
    if (m_stopping || IsOperationRunning() || m_targetLookOutstanding->load() ||
        !m_workers->IsRunning(WorkerQueue::Program))
        return;
    m_targetLookOutstanding->store(true);
    m_workers->Post(WorkerQueue::Program,
                    new TargetPresenceRequest(this, Snapshot(), m_targetLookOutstanding));
}

void ProgramManager::OnTargetPresence(bool placed, const wxString& targetId)
{
    if (m_stopping || !m_targetWatchTimer.IsRunning())
        return;
    const bool firstLook = !m_targetPlaced;
    const bool changed = firstLook || *m_targetPlaced != placed;
    m_targetPlaced = placed;
    if (changed && m_window) {
        m_window->ShowTargetPresence(placed, targetId);
        // An empty socket at the first look is where a station starts:
        // nothing was taken off.
        if (IsAutomaticRunning() && !(firstLook && !placed))
            m_window->Log(placed ? wxString::Format(kTargetPlacedText, targetId)
                                 : wxString(kTargetRemovedText),
                          LevelNormal);
    }
    switch (m_automatic.phase) {
    case AutomaticStatus::Phase::WaitingForTarget:
        if (placed)
            StartBoard();
        break;
    case AutomaticStatus::Phase::WaitingForRemoval:
        if (!placed) {
            m_automatic.phase = AutomaticStatus::Phase::WaitingForTarget;
            ShowAutomatic();
        }
        break;
    default:
        break;
    }
}

bool ProgramManager::StartAutomatic()
{
    wxCHECK_MSG(wxThread::IsMain(), false, "StartAutomatic runs on the GUI thread");
    if (IsAutomaticRunning() || m_stopping)
        return false;
    const ProgramConfigRecord& job = m_config;
    if (job.EraseType == EraseMode::None && !job.BlankCheck && !job.Programming && !job.Verify) {
        if (m_window)
            m_window->Log(kAutomaticNoStepText, LevelError);
        return false;
    }
    m_automatic = AutomaticStatus();
    m_automatic.phase = AutomaticStatus::Phase::WaitingForTarget;
    m_automatic.startedAt = std::time(nullptr);
    if (m_window)
        m_window->Log(kAutomaticStartedText, LevelNormal);
    ShowAutomatic();
    StartTargetWatch();
    return true;
}

void ProgramManager::StopAutomatic()
{
    if (!IsAutomaticRunning())
        return;
    if (m_automatic.phase != AutomaticStatus::Phase::Programming) {
        EndAutomatic();
        return;
    }
    // A board cut short would be neither programmed nor blank: it is finished.
    if (!m_automatic.ending && m_window)
        m_window->Log(kAutomaticEndingText, LevelWarning);
    m_automatic.ending = true;
    ShowAutomatic();
}

void ProgramManager::EndAutomatic()
{
    StopTargetWatch();
    m_automatic.phase = AutomaticStatus::Phase::Off;
    m_automatic.ending = false;
    if (m_window)
        m_window->Log(kAutomaticEndedText, LevelNormal);
    ShowAutomatic();
}

void ProgramManager::StartBoard()
{
    m_automatic.phase = AutomaticStatus::Phase::Programming;
    // The window hears of the board before the job is taken for it, so a
    // station can give each board data of its own (a serial number).
    ShowAutomatic();
    Post(WorkerQueue::Program, kBoardPulseMs, new AutomaticBoardRequest(this, Snapshot()));
}

void ProgramManager::OnAutomaticBoardDone(bool passed, const OperationState& state)
{
    OnOperationDone(passed, state);
    // Every board is in the traceability log: its operations as they went,
    // and a board lost before its first operation as a failed connection.
    for (const OperationState::StepReport& step : state.steps)
        RecordOperation(step, state);
    if (state.steps.empty() && !passed)
        RecordOperation({"connect", false, state.message, state.seconds, std::nullopt}, state);
    if (m_automatic.phase != AutomaticStatus::Phase::Programming)
        return;
    m_automatic.lastPassed = passed;
    ++(passed ? m_automatic.passed : m_automatic.failed);
    if (m_window) {
        m_window->Log(passed ? kBoardPassedText : kBoardFailedText,
                      passed ? LevelSuccess : LevelError);
        // The status bar tells the board's verdict, not its first step's.
        m_window->SetStatus(2, passed ? kBoardPassedText : kBoardFailedText, !passed);
    }
    // The board stays where it is until the watch sees it taken off, so the
    // same board is never programmed twice.
    m_automatic.phase = AutomaticStatus::Phase::WaitingForRemoval;
    m_targetPlaced = true;
    if (m_automatic.ending) {
        EndAutomatic();
        return;
    }
    ShowAutomatic();
}

void ProgramManager::OnAutomaticBoardDropped()
{
    if (m_automatic.phase != AutomaticStatus::Phase::Programming)
        return;
    if (m_window)
        m_window->Log(kBoardDroppedText, LevelWarning);
    StopProgressPulse();
    if (m_automatic.ending) {
        EndAutomatic();
        return;
    }
    m_automatic.phase = AutomaticStatus::Phase::WaitingForTarget;
    m_targetPlaced.reset();
    ShowAutomatic();
}

void ProgramManager::ShowAutomatic()
{
    if (m_window)
        m_window->ShowAutomatic(m_automatic);
}
