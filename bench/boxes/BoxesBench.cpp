// Several boxes at once against one box alone, through the command line and
// the virtual boxes: program and verify 1 MiB of Flash on each box.
//
//   boxes_bench pace [ROUNDS]   at USB full-speed pace (1 ms per report): the
//                               wall time of four boxes against one box alone
//                               (the host must never be the bottleneck)
//   boxes_bench cpu [ROUNDS]    at no delay: the host CPU time per block of
//                               four boxes against one box alone
//
// Each run is a fresh velkprog-cli process with fresh chips; a round runs four
// boxes, then one, so a busy moment of the machine falls on both. CPU time is
// that of the process and its workers (each reaped by its parent). Prints CSV
// rows: figure, ours, reference, ratio (median of the rounds), spread, goal,
// met. A failed run fails the benchmark: a failure must never pass for a
// fast one.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kFlashSize = 1024 * 1024;
constexpr size_t kBlocksPerBox = 2 * kFlashSize / 64; // program and verify
constexpr int kBoxes = 4;

struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

double CpuOfChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run of the command line on `boxes` fresh virtual boxes; false when it
// failed.
bool Run(const std::string& folder, int boxes, const char* delay, Figures& figures)
{
    const std::string states = folder + "states-" + std::to_string(boxes);
    std::system(("rm -rf '" + states + "'").c_str());
    std::vector<std::string> arguments = {VELK_CLI_PATH, "--virtual-boxes", std::to_string(boxes),
                                          "--virtual-state", states, "--virtual-delay", delay,
                                          // The boxes are timed, not the user's log.
                                          "--no-log"};
    // One box alone runs as a run for one box always did; several run as
    // one worker per box.
    if (boxes > 1) {
        arguments.push_back("--box");
        arguments.push_back("all");
    }
    for (const char* word : {"program", "verify", "--device", "MR3210", "--flash"})
        arguments.push_back(word);
    arguments.push_back(folder + "image.bin");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const double cpuBefore = CpuOfChildren();
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid;
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.cpuSeconds = CpuOfChildren() - cpuBefore;
    posix_spawn_file_actions_destroy(&actions);
    std::system(("rm -rf '" + states + "'").c_str());
    if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::fprintf(stderr, "velkprog-cli on %d box(es) failed (wait status %d)\n", boxes, status);
    return false;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Row(const char* figure, const std::vector<double>& ours, const std::vector<double>& reference,
         double goal)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / reference[i]);
    const double ratio = Median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s,%.4f,%.4f,%.4f,%.4f..%.4f,<=%.2f,%s\n", figure, Median(ours), Median(reference),
                ratio, *low, *high, goal, ratio <= goal ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (mode != "pace" && mode != "cpu") {
        std::fprintf(stderr, "usage: boxes_bench pace|cpu [ROUNDS]\n");
        return 2;
    }
    char folderTemplate[] = "/tmp/velk-boxes-bench-XXXXXX";
    if (!mkdtemp(folderTemplate))
        return 1;
    const std::string folder = std::string(folderTemplate) + "/";
    std::vector<char> image(kFlashSize);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7 + (i >> 8));
    std::ofstream(folder + "image.bin", std::ios::binary)
        .write(image.data(), static_cast<std::streamsize>(image.size()));

    const char* delay = mode == "pace" ? "1" : "0";
    std::vector<double> many;
    std::vector<double> one;
    bool ok = true;
    // An untimed run first, so every later one finds the files in the cache.
    Figures figures;
    ok = Run(folder, 1, "0", figures);
    for (int round = 0; round < rounds && ok; ++round) {
        Figures four;
        Figures single;
        ok = Run(folder, kBoxes, delay, four) && Run(folder, 1, delay, single);
        if (mode == "pace") {
            many.push_back(four.wallSeconds);
            one.push_back(single.wallSeconds);
        } else {
            many.push_back(four.cpuSeconds * 1e3 / (kBoxes * kBlocksPerBox));
            one.push_back(single.cpuSeconds * 1e3 / kBlocksPerBox);
        }
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    if (!ok) {
        std::fprintf(stderr, "a run of velkprog-cli failed\n");
        return 1;
    }
    if (mode == "pace")
        Row("program+verify 1 MiB on each of four virtual boxes at 1 ms per report: wall s vs "
            "one box alone",
            many, one, 1.10);
    else
        Row("program+verify 1 MiB on each of four virtual boxes at no delay: host CPU ms per "
            "block vs one box alone",
            many, one, 2.0);
    return 0;
}
