// Program and verify 1 MiB of Flash through the command line against the
// virtual box at USB full-speed pace (1 ms per report), beside the floor the
// engine benchmark uses (four reports per 64-byte block) and beside the same
// two operations run by the engine in this process at the same pace, so what
// the command line adds of its own shows apart from the box's pace. Runs are
// interleaved. Prints CSV rows: figure, ours, reference, ratio, goal, met.

#include "CatalogueChipLayout.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"
#include "VirtualChipState.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kFlashSize = 1024 * 1024;
constexpr double kFloorPerBlockMs = 4.0;
constexpr double kGoalRatio = 1.05;

// The catalogue's MR3210: 1 MiB of Flash at 0.
VirtualChipLayout LargeLayout()
{
    return CatalogueChipLayout("MR3210");
}

std::vector<uint8_t> Image()
{
    std::vector<uint8_t> bytes(kFlashSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

// Seconds the command line takes for program and verify, or a negative
// number when it failed.
double RunCommandLine(const std::string& folder)
{
    const std::string state = folder + "box.state";
    std::string error;
    const VirtualChipState chipState{VirtualChip(LargeLayout()), false, 0, std::nullopt};
    if (!SaveVirtualChipState(chipState, state, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    std::vector<std::string> arguments = {VELK_CLI_PATH, "--virtual-state", state,
                                          "program",     "verify",          "--device",
                                          "MR3210",      "--flash",         folder + "image.bin"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Seconds the engine takes for the same two operations in this process.
double RunEngine(const std::vector<uint8_t>& image)
{
    VirtualBench bench = MakeVirtualBench(LargeLayout());
    bench.box->SetReportDelay(std::chrono::milliseconds(1));
    InstallDeviceLink(bench.bus);
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);
    RowListBuilder builder;
    builder.Reserve(kFlashSize / 16, kFlashSize);
    for (size_t offset = 0; offset < image.size(); offset += 16)
        builder.AddRow(static_cast<uint32_t>(offset), &image[offset], 16);
    manager.Config().MemorySelectFlash = true;
    manager.Config().ProgramFlashData = builder.Build();
    const auto started = std::chrono::steady_clock::now();
    bool ok = true;
    for (void (ProgramManager::*start)() :
         {&ProgramManager::StartProgram, &ProgramManager::StartVerify}) {
        const size_t before = window.logLines.size();
        (manager.*start)();
        ok = ok &&
             RunEventLoopUntil([&] { return window.logLines.size() > before; },
                               std::chrono::minutes(5)) &&
             window.logLines.back().level == LevelSuccess;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    InstallHidBackend(nullptr);
    return ok ? seconds : -1;
}

void Row(const char* figure, double ours, double reference)
{
    const double ratio = ours / reference;
    std::printf("%s,%.2f,%.2f,%.4f,<%.2f,%s\n", figure, ours, reference, ratio, kGoalRatio,
                ratio < kGoalRatio ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int code = 0;
    {
        TestEventLoop loop;
        char folderTemplate[] = "/tmp/velk-cli-bench-XXXXXX";
        const std::string folder = std::string(mkdtemp(folderTemplate)) + "/";
        const std::vector<uint8_t> image = Image();
        std::ofstream(folder + "image.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));

        const double commandLine = RunCommandLine(folder);
        const double engine = RunEngine(image);
        if (commandLine < 0 || engine < 0) {
            std::fprintf(stderr, "a run failed: command line %.2f s, engine %.2f s\n", commandLine,
                         engine);
            code = 1;
        } else {
            const double floor = 2 * (kFlashSize / 64) * kFloorPerBlockMs / 1000.0;
            Row("program+verify 1 MiB via velkprog-cli: wall s vs USB full-speed floor",
                commandLine, floor);
            Row("program+verify 1 MiB via velkprog-cli: wall s vs the engine in-process at the "
                "same pace",
                commandLine, engine);
            Row("program+verify 1 MiB by the engine in-process: wall s vs USB full-speed floor",
                engine, floor);
        }
        wxRemoveFile(folder + "image.bin");
        wxRemoveFile(folder + "box.state");
        wxRmdir(folder);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
