// Runs several commands in turn, each in a fresh process, and prints for each
// run its wall time from the fork to the reaped exit, the peak resident
// memory of the process and the processor time it used (user and system).
// Ours and the reference tools are timed alike this way: a load in a fresh
// process is what a user waits for, and an earlier load's heap, page cache
// warmth of its memory or allocator state cannot flatter a later one.
//
//   process_timer ROUNDS @LABEL COMMAND [ARG...] [@LABEL COMMAND [ARG...]]...
//
// Before the timed rounds every command runs once untimed, so the files and
// executables are read from the page cache by all of them alike. A round runs
// every command once, in the order given, so a busy moment of the machine
// falls on all of them. Prints one line per timed run:
//
//   LABEL ROUND WALL_MS PEAK_KIB CPU_MS
//
// The processor time stays near the same on a busy machine, where the wall
// time grows with the wait for a core.
//
// The commands' own output goes to /dev/null. A command that fails (exits
// other than 0 or is killed) stops everything with exit status 1: a failed
// load must never pass for a fast one.

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::vector<char*> argv; // ends with nullptr
};

struct Run {
    double wallMs = 0;
    long peakKib = 0;
    double cpuMs = 0;
    bool ok = false;
};

Run RunOnce(const Command& command)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(command.argv[0], command.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = usage.ru_maxrss;
    const auto milliseconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 +
               static_cast<double>(time.tv_usec) / 1000.0;
    };
    run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<Command> ParseCommands(int argc, char** argv)
{
    std::vector<Command> commands;
    for (int index = 2; index < argc; ++index) {
        if (argv[index][0] == '@' && argv[index][1] != '\0') {
            if (!commands.empty())
                commands.back().argv.push_back(nullptr);
            commands.push_back(Command{argv[index] + 1, {}});
        } else if (!commands.empty()) {
            commands.back().argv.push_back(argv[index]);
        } else {
            return {};
        }
    }
    if (!commands.empty())
        commands.back().argv.push_back(nullptr);
    for (const Command& command : commands) {
        if (command.argv.size() < 2)
            return {};
    }
    return commands;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
    const std::vector<Command> commands = ParseCommands(argc, argv);
    if (rounds < 1 || commands.empty()) {
        std::fprintf(stderr, "usage: %s ROUNDS @LABEL COMMAND [ARG...]...\n", argv[0]);
        return 2;
    }
    for (int round = 0; round <= rounds; ++round) {
        for (const Command& command : commands) {
            const Run run = RunOnce(command);
            if (!run.ok) {
                std::fprintf(stderr, "%s failed: %s\n", command.label.c_str(), command.argv[0]);
                return 1;
            }
            // Round 0 only warms the caches.
            if (round > 0)
                std::printf("%s %d %.2f %ld %.2f\n", command.label.c_str(), round, run.wallMs,
                            run.peakKib, run.cpuMs);
        }
        std::fflush(stdout);
    }
    return 0;
}
