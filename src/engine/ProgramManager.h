#pragma once

#include "EngineWindow.h"
#include "WorkerThreads.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>

class ThreadRequest;

// The engine's single object: owns the current job, starts operations as
// requests on the two worker threads, drives the progress pulse and reports
// results to the window on the GUI thread.
class ProgramManager : public wxEvtHandler {
public:
    // How much the pulse counter grows per tick.
    static constexpr int kPulseStep = 3;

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

    // Starts the pulse with the request's interval, then posts the request.
    // The queue takes ownership.
    void Post(WorkerQueue queue, int pulseIntervalMs, ThreadRequest* request);
    // Discards the requests of a queue not yet taken by its worker.
    void ClearQueue(WorkerQueue queue);

    void StartProgressPulse(int intervalMs);
    void StopProgressPulse();
    // One tick of the pulse timer (public so the pulse can be driven directly).
    void AdvancePulse();
    bool IsPulseRunning() const { return m_pulseTimer.IsRunning(); }

    // Worker threads only: shows a question on the GUI thread and waits for the
    // answer. Gives `answerIfClosing` at once when the application is closing.
    int AskUser(std::function<int(IEngineWindow&)> question, int answerIfClosing);

    // GUI thread, when the main window closes: discards queued requests, lets a
    // running request end (its waits are bounded) and stops both workers.
    void Shutdown();
    // True once Shutdown has begun; long operations check it between blocks.
    bool IsStopping() const { return m_stopping.load(); }

private:
    void OnPulseTimer(wxTimerEvent& event);
    void OnProcessLine(wxThreadEvent& event);
    void OnProcessEnd(wxThreadEvent& event);
    void OnProgramUpdate(wxThreadEvent& event);

    static ProgramManager* s_instance;

    IEngineWindow* m_window = nullptr;
    std::atomic<bool> m_stopping{false};
    wxTimer m_pulseTimer;
    int m_pulseCounter = 0;
    std::unique_ptr<WorkerThreads> m_workers;
};
