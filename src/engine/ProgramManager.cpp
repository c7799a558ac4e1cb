/*
 * Connects the GUI thread with the two worker queues. Post starts the progress pulse and hands a
 * request to its worker; timer ticks travel back through the event queue to the window. In the
 * other direction, a worker can put a question to the user with AskUser or pause with
 * WaitUnlessStopping. All of this hangs on m_stopping, which Shutdown sets once and which releases
 * waiting workers before they are stopped.
 */
#include "ProgramManager.h"

#include "EngineEvents.h"
#include "StoppableRequest.h"
#include "ThreadRequest.h"

#include <condition_variable>
#include <mutex>
#include <thread>

ProgramManager* ProgramManager::s_instance = nullptr;

// Creation takes no lock, so the first call has to come from the GUI thread.
ProgramManager& ProgramManager::Instance()
{
    wxASSERT_MSG(wxThread::IsMain(), "the program manager is created on the GUI thread");
    if (!s_instance)
        s_instance = new ProgramManager();
    return *s_instance;
}

bool ProgramManager::Exists()
{
    return s_instance != nullptr;
}

ProgramManager::ProgramManager() : m_pulseTimer(this), m_targetWatchTimer(this)
{
    m_workers = std::make_unique<WorkerThreads>();
    // Both timers send wxEVT_TIMER to this object; the timer ids keep a pulse tick from reaching
    // the target watch handler and the reverse.
    Bind(wxEVT_TIMER, &ProgramManager::OnPulseTimer, this, m_pulseTimer.GetId());
    Bind(wxEVT_TIMER_PROCESS_LINE, &ProgramManager::OnProcessLine, this);
    Bind(wxEVT_TIMER_PROCESS_END, &ProgramManager::OnProcessEnd, this);
    Bind(wxEVT_PROGRAM_UPDATE, &ProgramManager::OnProgramUpdate, this);
    Bind(wxEVT_PROGRAM_UPDATE_CONNECT, &ProgramManager::OnUpdateConnect, this);
    Bind(wxEVT_BLOCK_PROGRESS, &ProgramManager::OnBlockProgress, this);
    Bind(wxEVT_TIMER, &ProgramManager::OnTargetWatchTimer, this, m_targetWatchTimer.GetId());
}

ProgramManager::~ProgramManager()
{
    Shutdown();
    // A manager built directly, not through Instance(), leaves the shared pointer alone when it
    // goes.
    if (s_instance == this)
        s_instance = nullptr;
}

void ProgramManager::SetWindow(IEngineWindow* window)
{
    m_window = window;
}

void ProgramManager::Post(WorkerQueue queue, int pulseIntervalMs, ThreadRequest* request)
{
    wxCHECK_RET(request, "null request");
    // Device operations can be stopped by the user; files load quickly.
    if (queue == WorkerQueue::Program)
        request = new StoppableRequest(this, m_stop, request);
    StartProgressPulse(pulseIntervalMs);
    // Once shutdown has begun this branch is skipped: the request goes to the workers' queue and
    // no failure is reported.
    if (!m_stopping && !m_workers->IsRunning(queue)) {
        // Nothing would ever run it: it completes at once as a failure, so
        // the user is told and the pulse stops.
        std::shared_ptr<ThreadRequest> failed(request);
        failed->FailWith(queue == WorkerQueue::Program ? kNoProgramWorkerText : kNoFileWorkerText);
        // Deferred so that the completion runs after Post has returned, as it does for a request a
        // worker ran. The shared pointer keeps the request alive until then.
        CallAfter([failed] { failed->Complete(); });
        return;
    }
    m_workers->Post(queue, request);
}

void ProgramManager::ClearQueue(WorkerQueue queue)
{
    m_workers->Clear(queue);
}

void ProgramManager::StartProgressPulse(int intervalMs)
{
    // Shutdown has already stopped the timer; a late Post must not start it again.
    if (m_stopping)
        return;
    m_pulseCounter = 0;
    m_pulseTimer.Start(intervalMs, wxTIMER_CONTINUOUS);
}

void ProgramManager::StopProgressPulse()
{
    m_pulseTimer.Stop();
    m_pulseCounter = 0;
    if (m_window)
        m_window->HideProgress();
}

void ProgramManager::AdvancePulse()
{
    // The counter grows by 3 from 0, so it passes 99 and 102 and never equals
    // 100: during a long operation the gauge gets values above 100 and shows a
    // full bar until the completion stops the pulse.
    m_pulseCounter += kPulseStep;
    if (m_pulseCounter == 100) {
        m_pulseCounter = 0;
        auto* event = new wxThreadEvent(wxEVT_TIMER_PROCESS_END);
        event->SetInt(0);
        QueueEvent(event);
        return;
    }
    auto* event = new wxThreadEvent(wxEVT_TIMER_PROCESS_LINE);
    event->SetInt(m_pulseCounter);
    QueueEvent(event);
}

void ProgramManager::OnPulseTimer(wxTimerEvent&)
{
    AdvancePulse();
}

void ProgramManager::OnProcessLine(wxThreadEvent& event)
{
    // A tick queued just before a completion stopped the pulse must not show
    // the gauge again.
    if (!m_pulseTimer.IsRunning())
        return;
    if (m_window)
        m_window->ShowProgress(event.GetInt());
}

void ProgramManager::OnProcessEnd(wxThreadEvent& event)
{
    StopProgressPulse();
    if (m_window)
        m_window->ShowProgress(event.GetInt());
}

void ProgramManager::OnProgramUpdate(wxThreadEvent&) {}

// The question runs on the GUI thread through CallAfter while the worker waits on a condition
// variable. Only closing the application ends the wait early; the user's stop of an operation does
// not.
int ProgramManager::AskUser(const std::function<int(IEngineWindow&)>& question, int answerIfClosing)
{
    wxCHECK_MSG(!wxThread::IsMain(), answerIfClosing, "AskUser is for worker threads");

    struct Exchange {
        std::mutex mutex; // guards answered and answer
        std::condition_variable done;
        bool answered = false;
        int answer = 0;
    };
    // Shared ownership, because the worker may give up while the deferred call is still pending;
    // that call then still has a valid exchange to write to.
    auto exchange = std::make_shared<Exchange>();

    CallAfter([this, exchange, question, answerIfClosing] {
        // Asked before the mutex is taken, so the worker can keep waking to check m_stopping while
        // a dialog is open.
        const int answer = (m_window && !m_stopping) ? question(*m_window) : answerIfClosing;
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->answer = answer;
        exchange->answered = true;
        exchange->done.notify_all();
    });

    std::unique_lock<std::mutex> lock(exchange->mutex);
    while (!exchange->answered) {
        if (m_stopping)
            return answerIfClosing;
        // Shutdown does not notify this condition, so the wait is cut into 50 ms slices to notice
        // m_stopping. The loop also absorbs spurious wakeups.
        exchange->done.wait_for(lock, std::chrono::milliseconds(ProcessThread::kQueueWaitMs));
    }
    return exchange->answer;
}

// Sleeps in slices of at most 50 ms: a wait of 120 ms takes about 50, 50 and 20. A duration of
// zero gives true at once unless the application is closing.
bool ProgramManager::WaitUnlessStopping(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    const std::chrono::milliseconds slice(ProcessThread::kQueueWaitMs);
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(deadline - now, slice));
    }
    return false;
}

void ProgramManager::Shutdown()
{
    wxCHECK_RET(wxThread::IsMain(), "Shutdown runs on the GUI thread");
    // The exchange lets only the first call through, so the destructor may call Shutdown again
    // after the window did. Setting the flag first also lets workers leave AskUser and
    // WaitUnlessStopping before Stop is called on them.
    if (m_stopping.exchange(true))
        return;
    m_pulseTimer.Stop();
    m_targetWatchTimer.Stop();
    // A firmware transfer is finished, not cut: closing waits for it.
    if (m_window && FirmwareUpdateRunning())
        m_window->Log(kFinishingFirmwareText, LevelWarning);
    // Detached after the last log line and before the workers stop, so a call still pending finds
    // no window to report to.
    m_window = nullptr;
    m_workers->Stop();
}
