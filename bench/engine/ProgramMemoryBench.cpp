// Programs a 16 MiB image into a virtual chip with 16 MiB of Flash and
// measures what the host costs for it: its time per 64-byte block with the
// virtual box's own time taken out, beside the USB full-speed floor, and the
// peak resident memory the programming adds above the loaded job, per image
// byte. Each run is a child process of its own, forked before anything else
// is set up, so no earlier run's memory or peak counts. Prints CSV rows:
// figure, ours, reference, ratio, goal, met (medians of the runs).

#include "BenchFigures.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "FakeHidBackend.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualProgrammerBox.h"

#include <wx/app.h>
#include <wx/init.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kImageBytes = 16 * 1024 * 1024;
constexpr size_t kBlockBytes = 64;
constexpr int kRuns = 3;
constexpr double kUsbFloorPerBlockUs = 4 * 1000.0;
constexpr double kTimeGoal = 0.02;
constexpr double kMemoryGoal = 1.0;

using Clock = std::chrono::steady_clock;

// The virtual box with the time it spends answering counted: that time is the
// simulation's, which a real box spends on its own processor.
class TimedBox : public VirtualProgrammerBox {
public:
    using VirtualProgrammerBox::VirtualProgrammerBox;
    Clock::duration Busy() const { return m_busy; }

protected:
    void OnOutputReport(const HidReport& report) override
    {
        const Clock::time_point started = Clock::now();
        VirtualProgrammerBox::OnOutputReport(report);
        m_busy += Clock::now() - started;
    }

private:
    // Reports reach the box one at a time, on the link's thread.
    Clock::duration m_busy{};
};

// A kibibyte figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
long long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atoll(line.c_str() + prefix.size()) * 1024;
    return -1;
}

// Rows built straight into the row store, as an image load gives them.
SharedRows ImageRows(uint32_t base)
{
    RowListBuilder builder;
    builder.Reserve(kImageBytes / 16, kImageBytes);
    uint8_t bytes[16];
    for (uint32_t offset = 0; offset < kImageBytes; offset += 16) {
        for (uint32_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>((offset + i) * 7 + (offset >> 12));
        builder.AddRow(base + offset, bytes, 16);
    }
    return builder.Build();
}

struct Measured {
    int ok = 0;
    double hostUsPerBlock = 0;
    double boxShare = 0;
    double bytesPerImageByte = 0;
};

Measured ProgramOnce()
{
    Measured result;
    VirtualChipLayout layout = SampleChipLayout();
    layout.flash.size = kImageBytes;
    auto bus = std::make_shared<FakeHidBackend>();
    auto box = std::make_shared<TimedBox>(layout);
    // The box's record of reports is the simulation's memory, not the host's.
    box->SetRecordLimit(16);
    bus->AddDevice(box);
    InstallDeviceLink(bus);
    {
        TestEventLoop loop;
        RecordingWindow window;
        ProgramManager manager;
        manager.SetWindow(&window);
        manager.Config().MemorySelectFlash = true;
        manager.Config().ProgramFlashData = ImageRows(layout.flash.address);

        // The job is loaded and the box holds its chip: the peak is counted
        // from here. Writing 5 to clear_refs starts the peak anew.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = StatusBytes("VmRSS");
        const Clock::time_point started = Clock::now();
        manager.StartProgram();
        const bool finished =
            RunEventLoopUntil([&] { return !window.logLines.empty(); }, std::chrono::minutes(5));
        const Clock::duration took = Clock::now() - started;
        const long long peak = StatusBytes("VmHWM");

        // The figures count only when the whole image reached the chip.
        const SharedRows& rows = manager.Config().ProgramFlashData;
        const std::vector<uint8_t> chip =
            box->Chip().Read(ChipArea::Flash, layout.flash.address, kImageBytes);
        result.ok =
            finished && window.logLines.back().level == LevelSuccess &&
            window.logLines.back().text.find("Successful to program.") != std::string::npos &&
            chip.size() == kImageBytes && rows->ByteCount() == kImageBytes &&
            std::memcmp(chip.data(), rows->Values(0), kImageBytes) == 0;
        if (!result.ok)
            std::fprintf(stderr, "programming did not succeed: %s\n",
                         window.logLines.empty() ? "(no log)"
                                                 : window.logLines.back().text.c_str());
        const double blocks = static_cast<double>(kImageBytes) / static_cast<double>(kBlockBytes);
        const double hostUs = std::chrono::duration<double, std::micro>(took - box->Busy()).count();
        result.hostUsPerBlock = hostUs / blocks;
        result.boxShare = std::chrono::duration<double>(box->Busy()).count() /
                          std::chrono::duration<double>(took).count();
        result.bytesPerImageByte =
            static_cast<double>(std::max(0LL, peak - before)) / static_cast<double>(kImageBytes);
    }
    InstallHidBackend(nullptr);
    return result;
}

// One run in a child process; its figures come back through a pipe.
bool RunChild(int argc, char** argv, Measured& measured)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(channel[0]);
        wxApp::SetInstance(new wxAppConsole());
        Measured result;
        if (wxEntryStart(argc, argv)) {
            wxTheApp->CallOnInit();
            result = ProgramOnce();
        }
        const ssize_t written = write(channel[1], &result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(channel[1]);
    const ssize_t read = ::read(channel[0], &measured, sizeof measured);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read == static_cast<ssize_t>(sizeof measured) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0 && measured.ok != 0;
}

void Row(const char* figure, double ours, double reference, const char* goal, bool met)
{
    std::printf("%s,%.3f,%.3f,%.4f,%s,%s\n", figure, ours, reference, ours / reference, goal,
                met ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<double> hostUs, memory, boxShare;
    for (int run = 0; run < kRuns; ++run) {
        Measured measured;
        if (!RunChild(argc, argv, measured)) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        hostUs.push_back(measured.hostUsPerBlock);
        memory.push_back(measured.bytesPerImageByte);
        boxShare.push_back(measured.boxShare);
    }
    const double us = Median(hostUs);
    const double bytes = Median(memory);
    Row("program 16 MiB: host us per block (box time out) vs USB full-speed floor", us,
        kUsbFloorPerBlockUs, "<0.02", us < kTimeGoal * kUsbFloorPerBlockUs);
    Row("program 16 MiB: peak memory above the loaded job, bytes per image byte", bytes, 1.0, "<1",
        bytes < kMemoryGoal);
    Row("program 16 MiB: the virtual box's share of the time taken out", Median(boxShare), 1.0, "-",
        true);
    return 0;
}
