// The child-process runner on POSIX: start, redirections, detaching, and
// ending a child that ignores SIGTERM.

#include "PosixProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits (at most 10 s) until the condition holds.
template <class Condition>
bool WaitFor(Condition condition)
{
    // The condition is tried before the clock is looked at, so one that already holds costs no
    // wait. It is called again on each round, which lets a call such as IsAlive collect the child
    // as a side effect.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starts a shell command with the other options as given; arguments already set in them are
// replaced.
std::unique_ptr<PosixProcess> StartShell(const std::string& script,
                                         ChildProcessOptions options = {})
{
    options.arguments = {"/bin/sh", "-c", script};
    return PosixProcess::Start(options);
}

TEST(ChildProcess, TerminateEndsAChildThatIgnoresSigterm)
{
    ScratchFolder scratch;
    const wxString ready = scratch.PathOf("ready");
    // $0 is the first argument after the script.
    ChildProcessOptions options;
    // The shell makes the file only after it has set the trap. Waiting for the file therefore
    // guarantees that SIGTERM is ignored by the time Terminate is called; an earlier signal would
    // simply end the shell.
    options.arguments = {"/bin/sh", "-c", "trap '' TERM; : > \"$0\"; while :; do sleep 0.05; done",
                         ready.ToStdString()};
    auto child = PosixProcess::Start(options);
    ASSERT_TRUE(child);
    ASSERT_TRUE(WaitFor([&] { return wxFileExists(ready); }));
    const long pid = child->GetPid();
    EXPECT_TRUE(child->IsAlive());
    EXPECT_TRUE(PosixProcess::IsProcessAlive(pid));

    const auto started = Clock::now();
    child->Terminate();
    const auto took = Clock::now() - started;
    EXPECT_FALSE(child->IsAlive());
    EXPECT_FALSE(PosixProcess::IsProcessAlive(pid)) << "reaped, not left a zombie";
    // SIGKILL cannot be caught or ignored, so it is the signal that finally ends this child.
    // Together with the time check below it shows the order: first SIGTERM, then the grace time,
    // then SIGKILL.
    ASSERT_TRUE(WIFSIGNALED(child->GetWaitStatus()));
    EXPECT_EQ(WTERMSIG(child->GetWaitStatus()), SIGKILL);
    // SIGTERM was tried first, for the whole grace time.
    EXPECT_GE(took, std::chrono::milliseconds(PosixProcess::kTermGraceMs));
}

TEST(ChildProcess, TerminateEndsAnOrdinaryChildOnSigterm)
{
    // exec replaces the shell by the sleep, so the signal reaches the program itself and no second
    // process is left behind.
    auto child = StartShell("exec sleep 30");
    ASSERT_TRUE(child);
    child->Terminate();
    EXPECT_FALSE(child->IsAlive());
    ASSERT_TRUE(WIFSIGNALED(child->GetWaitStatus()));
    EXPECT_EQ(WTERMSIG(child->GetWaitStatus()), SIGTERM);
}

TEST(ChildProcess, AChildThatEndsIsSeenEndedWithItsStatus)
{
    auto child = StartShell("exit 3");
    ASSERT_TRUE(child);
    ASSERT_TRUE(WaitFor([&] { return !child->IsAlive(); }));
    ASSERT_TRUE(WIFEXITED(child->GetWaitStatus()));
    EXPECT_EQ(WEXITSTATUS(child->GetWaitStatus()), 3);
}

TEST(ChildProcess, ADetachedChildRunsInItsFolderWithItsOwnSessionAndLog)
{
    ScratchFolder scratch;
    // Quotes, a dollar sign and a backslash in the name would be changed by a shell, so finding
    // the name intact in the log shows that the folder was entered without one.
    const wxString folder = scratch.PathOf("a 'b' $c \\d");
    ASSERT_TRUE(wxMkdir(folder));
    ChildProcessOptions options;
    // Each part reports one promise: pwd the working folder, the failing read an input that is
    // already at its end, and the last echo that errors go to the same log. Field 6 of
    // /proc/<pid>/stat is the session id; it equals the pid, as in "session 4711 pid 4711", only
    // for the leader of a session of its own.
    options.arguments = {"/bin/sh", "-c",
                         "pwd; if read line; then echo input; else echo no input; fi; "
                         "echo session $(cut -d' ' -f6 /proc/$$/stat) pid $$; echo err >&2"};
    options.workingDirectory = folder;
    options.outputLogPath = scratch.PathOf("log.txt");
    options.detach = true;
    const std::string ownFolder = wxGetCwd().ToStdString();
    auto child = PosixProcess::Start(options);
    ASSERT_TRUE(child);
    ASSERT_TRUE(WaitFor([&] { return !child->IsAlive(); }));
    const long pid = child->GetPid();
    const std::string expected = folder.ToStdString() + "\nno input\nsession " +
                                 std::to_string(pid) + " pid " + std::to_string(pid) + "\nerr\n";
    EXPECT_EQ(scratch.Read("log.txt"), expected);
    EXPECT_EQ(wxGetCwd().ToStdString(), ownFolder) << "the program's own folder never changes";
}

TEST(ChildProcess, ADetachedChildOutlivesItsRunner)
{
    ChildProcessOptions options;
    options.arguments = {"/bin/sh", "-c", "exec sleep 30"};
    options.detach = true;
    auto child = PosixProcess::Start(options);
    ASSERT_TRUE(child);
    const long pid = child->GetPid();
    // Cleanup lets go of a detached child without ending it, so the pid is still alive on the next
    // line.
    child->Cleanup();
    EXPECT_TRUE(PosixProcess::IsProcessAlive(pid));
    // The test's own clean-up: end it through a runner that may.
    kill(static_cast<pid_t>(pid), SIGKILL);
    // The child still belongs to this test process, so IsAlive has to collect it after the kill,
    // and it can do so even after Cleanup.
    EXPECT_TRUE(WaitFor([&] { return !child->IsAlive(); }));
}

TEST(ChildProcess, AMissingProgramGivesNoRunner)
{
    ChildProcessOptions options;
    options.arguments = {"/nonexistent/program"};
    // No program, no arguments and no working folder all give an empty pointer. The last case
    // names a shell that does exist, so only the folder can be what makes it fail.
    EXPECT_FALSE(PosixProcess::Start(options));
    options.arguments.clear();
    EXPECT_FALSE(PosixProcess::Start(options));
    options.arguments = {"/bin/sh", "-c", "true"};
    options.workingDirectory = "/nonexistent/folder";
    EXPECT_FALSE(PosixProcess::Start(options));
}

} // namespace
