#pragma once

#include "IProcess.h"

#include <memory>

// Runs a child with posix_spawn. File actions give it its redirections and
// working directory, so the program never changes its own current folder
// while worker threads run.
class PosixProcess : public IProcess {
public:
    // Starts the child; null when it could not be started (the program is
    // missing or not executable, or a redirection failed).
    static std::unique_ptr<PosixProcess> Start(const ChildProcessOptions& options);

    ~PosixProcess() override;

    bool IsAlive() override;
    void Cleanup() override;
    void Terminate() override;
    // Whether any process with that id exists (it may belong to someone else).
    static bool IsProcessAlive(long pid);

    // The child's exit status once reaped (as waitpid reports it); -1 before.
    int GetWaitStatus() const { return m_waitStatus; }

    // How long Terminate lets the child end on SIGTERM before it sends SIGKILL.
    static constexpr int kTermGraceMs = 2000;

private:
    explicit PosixProcess(bool detached) : m_detached(detached) {}
    // Reaps the child if it has ended; true once it is gone.
    bool Reap(bool wait);

    const bool m_detached;
    bool m_reaped = false;
    int m_waitStatus = -1;
};

// Starts a child process; null when it could not be started.
std::unique_ptr<IProcess> CreateChildProcess(const ChildProcessOptions& options);
