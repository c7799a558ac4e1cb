/*
 * Starts a child with posix_spawn, watches it and ends it. Start has SpawnSetup translate the
 * options into file actions and attributes, then wraps the new process id in a PosixProcess.
 * IsAlive and Terminate learn of the child's end through Reap, which collects its status once and
 * remembers that. After that the id may belong to another process, so no signal is sent to it any
 * more.
 */
#include "PosixProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; passing it on gives the child the program's
// environment.
extern char** environ;

namespace {

// posix_spawn's attributes and file actions, released on every path.
class SpawnSetup {
public:
    SpawnSetup()
    {
        m_ok = posix_spawn_file_actions_init(&m_actions) == 0;
        m_ok = posix_spawnattr_init(&m_attributes) == 0 && m_ok;
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child carries out the file actions in the order they are added here, and one that fails
    // makes the whole start fail.
    bool Configure(const ChildProcessOptions& options)
    {
        if (!m_ok)
            return false;
        // Added first, so a relative log path is resolved in the new working directory.
        if (!options.workingDirectory.empty()) {
            const wxScopedCharBuffer folder = options.workingDirectory.fn_str();
            if (posix_spawn_file_actions_addchdir_np(&m_actions, folder.data()) != 0)
                return false;
        }
        if (options.detach && posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO,
                                                               "/dev/null", O_RDONLY, 0) != 0)
            return false;
        if (!options.outputLogPath.empty()) {
            const wxScopedCharBuffer log = options.outputLogPath.fn_str();
            // Errors are duplicated from the output instead of opening the log twice, so both
            // share one file position.
            if (posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, log.data(),
                                                 O_WRONLY | O_CREAT | O_APPEND, 0644) != 0 ||
                posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO) != 0)
                return false;
        }
        // Added after the log, so a descriptor wins when both are given.
        if (options.outputDescriptor >= 0 &&
            posix_spawn_file_actions_adddup2(&m_actions, options.outputDescriptor, STDOUT_FILENO) !=
                0)
            return false;
        if (options.errorDescriptor >= 0 &&
            posix_spawn_file_actions_adddup2(&m_actions, options.errorDescriptor, STDERR_FILENO) !=
                0)
            return false;
        // The child starts with default signal handling and an empty mask,
        // whatever the program's threads have set up.
        sigset_t signals;
        sigemptyset(&signals);
        short flags = POSIX_SPAWN_SETSIGMASK;
        if (options.detach)
            flags |= POSIX_SPAWN_SETSID;
        else if (options.ownProcessGroup)
            flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a group named after the child's own id. It takes effect only with
        // POSIX_SPAWN_SETPGROUP among the flags, so setting it in every case does no harm.
        return posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
               posix_spawnattr_setsigmask(&m_attributes, &signals) == 0 &&
               posix_spawnattr_setflags(&m_attributes, flags) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    bool m_ok = false;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

std::unique_ptr<PosixProcess> PosixProcess::Start(const ChildProcessOptions& options)
{
    if (options.arguments.empty())
        return nullptr;
    SpawnSetup setup;
    if (!setup.Configure(options))
        return nullptr;
    // Holds pointers into options.arguments, not copies; they are needed only until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    pid_t pid = -1;
    // The path is used as given, without a search through PATH.
    if (posix_spawn(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ) != 0)
        return nullptr;
    std::unique_ptr<PosixProcess> process(new PosixProcess(options.detach));
    process->SetPid(pid);
    return process;
}

PosixProcess::~PosixProcess()
{
    Cleanup();
}

// With wait false this only asks and returns at once; with wait true it blocks until the child has
// ended.
bool PosixProcess::Reap(bool wait)
{
    // waitpid takes 0 or a negative id to mean a group or any child, so such an id must not get
    // that far.
    if (m_reaped || GetPid() <= 0)
        return true;
    int status = 0;
    pid_t answer;
    do {
        answer = waitpid(static_cast<pid_t>(GetPid()), &status, wait ? 0 : WNOHANG);
    } while (answer < 0 && errno == EINTR);
    // 0 comes only from WNOHANG and means the child is still running.
    if (answer == 0)
        return false;
    // Ended (or no longer ours to wait for): either way it is gone.
    m_reaped = true;
    // The packed value from waitpid, to be read with WIFEXITED and its relatives: on Linux an exit
    // code of 1 arrives as 256. It stays -1 when waitpid failed and no status is known.
    m_waitStatus = answer > 0 ? status : -1;
    return true;
}

bool PosixProcess::IsAlive()
{
    return !Reap(false);
}

bool PosixProcess::IsProcessAlive(long pid)
{
    // kill would take 0 or a negative id as a process group.
    if (pid <= 0)
        return false;
    // EPERM: it exists but belongs to another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void PosixProcess::Terminate()
{
    // This check also reaps a child that has already ended. Past it the id is still held by our
    // child, so the signals reach the right process.
    if (!IsAlive())
        return;
    const auto pid = static_cast<pid_t>(GetPid());
    kill(pid, SIGTERM);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTermGraceMs);
    // Looks every 10 ms, about 200 times at most in the 2000 ms of grace, so a child that ends
    // quickly does not cost the full wait.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Reap(false))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught, so the wait below ends.
    kill(pid, SIGKILL);
    // Blocks until the killed child is collected, so it does not remain as a zombie.
    Reap(true);
}

void PosixProcess::Cleanup()
{
    // A detached child (the install script) must survive the program; it is
    // the system's to reap once the program has gone.
    if (!m_detached)
        Terminate();
}

std::unique_ptr<IProcess> CreateChildProcess(const ChildProcessOptions& options)
{
    return PosixProcess::Start(options);
}
