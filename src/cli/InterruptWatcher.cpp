#include "InterruptWatcher.h"

#include "CliOptions.h"

#include <wx/app.h>

#include <csignal>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

sigset_t WatchedSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void WriteNow(const char* text)
{
    // Straight to the descriptor: the main thread may hold stdio's lock.
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

} // namespace

InterruptWatcher::InterruptWatcher()
{
    const sigset_t signals = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The watcher lives as long as the process; it is never joined.
    std::thread([this] { Watch(); }).detach();
}

void InterruptWatcher::Watch()
{
    const sigset_t signals = WatchedSignals();
    std::chrono::steady_clock::time_point first{};
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0)
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (m_boardFirst.load() && !m_boardStop.exchange(true)) {
            WriteNow("\nStopping after the board in progress (Ctrl-C again to stop after the "
                     "current block)...\n");
            if (wxTheApp)
                wxTheApp->WakeUpIdle();
            continue;
        }
        if (m_requested.load() && now - first < kSecondSignalWindow) {
            WriteNow("\nStopped at once.\n");
            _exit(CliExit::kInterrupted);
        }
        if (!m_requested.exchange(true)) {
            first = now;
            WriteNow("\nStopping after the current block (Ctrl-C again to stop at once)...\n");
        } else {
            first = now;
        }
        // Wakes the main thread's event loop so it sees the request now.
        if (wxTheApp)
            wxTheApp->WakeUpIdle();
    }
}
