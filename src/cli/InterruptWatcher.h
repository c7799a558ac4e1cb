#pragma once

#include <atomic>
#include <chrono>

// Ctrl-C (and SIGTERM) for the command line. The signals are blocked in every
// thread and taken by one watcher thread with sigwait, so no work happens in
// a signal handler. The first asks the run to stop after the current block;
// a second within a second ends the process at once with exit code 130.
class InterruptWatcher {
public:
    static constexpr std::chrono::seconds kSecondSignalWindow{1};

    // Must be made before any other thread starts, so that all of them
    // inherit the blocked signals.
    InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    bool Requested() const { return m_requested.load(); }

    // Automatic mode: the first signal only asks to end after the board in
    // progress (BoardStopRequested); the next are the stops above.
    void FinishBoardFirst() { m_boardFirst.store(true); }
    bool BoardStopRequested() const { return m_boardStop.load(); }

private:
    void Watch();

    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_boardFirst{false};
    std::atomic<bool> m_boardStop{false};
};
