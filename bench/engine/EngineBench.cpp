// Program and verify 64 KiB of Flash against the virtual box with no report
// delay, and compare the host's time per 64-byte block with what the same
// reports take on a USB full-speed interrupt endpoint (1 ms per report; a
// written or read block is four reports with its status query). Prints CSV
// rows: figure, ours, reference, ratio, goal, met.

#include "BenchFigures.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Drives one ProgramManager through a program, a verify and repeated Connect requests, with this
// thread pumping the event loop until each reports in the log. Run turns the elapsed time and the
// growth of the bus and box counters into a Measured, which main judges and prints through Row.
// The manager, window and bench are shared by all steps, so order matters: verify checks the Flash
// that program has just filled. A missed goal only prints "no"; a failed program or verify ends
// with exit code 1.
constexpr uint32_t kFlashSize = 64 * 1024;
constexpr double kUsbFloorPerBlockUs = 4 * 1000.0;
// A block must cost the host less than 0.02 * 4000 = 80 microseconds.
constexpr double kGoalRatio = 0.02;

struct Measured {
    double microsecondsPerBlock = 0;
    size_t enumerations = 0;
    size_t opens = 0;
    bool ok = false;
};

// Size has to be a multiple of 16, since every row is filled whole. The byte at offset 37 is 37 *
// 7 = 259, cut to 3; as 7 is odd, the values repeat only after 256 bytes.
std::vector<ShapeData> Rows(uint32_t base, uint32_t size)
{
    std::vector<ShapeData> rows;
    for (uint32_t offset = 0; offset < size; offset += 16) {
        ShapeData row;
        row.address = FormatAddressText(base + offset);
        for (uint32_t i = 0; i < 16; ++i)
            row.bytes.push_back(ByteText::FromByte(static_cast<uint8_t>((offset + i) * 7)));
        rows.push_back(std::move(row));
    }
    return rows;
}

Measured Run(ProgramManager& manager, RecordingWindow& window, VirtualBench& bench,
             void (ProgramManager::*start)(), size_t blocks)
{
    Measured result;
    // The log and both counters run on across operations, so their values are taken before the
    // start and only the differences count.
    const size_t logBefore = window.logLines.size();
    const size_t enumerations = bench.bus->EnumerationCount();
    const size_t opens = bench.box->OpenCount();
    const auto started = std::chrono::steady_clock::now();
    (manager.*start)();
    // Any new log line ends the wait, so an operation has to log first when it is finished. A
    // timeout leaves ok false.
    result.ok = RunEventLoopUntil([&] { return window.logLines.size() > logBefore; },
                                  std::chrono::minutes(2));
    const auto took = std::chrono::steady_clock::now() - started;
    result.microsecondsPerBlock =
        std::chrono::duration<double, std::micro>(took).count() / static_cast<double>(blocks);
    result.enumerations = bench.bus->EnumerationCount() - enumerations;
    result.opens = bench.box->OpenCount() - opens;
    // The order protects back(): it is reached only when the wait saw the log grow.
    result.ok = result.ok && window.logLines.back().level == LevelSuccess;
    return result;
}

// The GUI thread's time to post a Connect request for the job as it stands
// (the snapshot it takes included), median of several posts; each request is
// let finish before the next.
double PostMicroseconds(ProgramManager& manager, RecordingWindow& window)
{
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        const size_t logBefore = window.logLines.size();
        const auto started = std::chrono::steady_clock::now();
        manager.StartConnect();
        // The clock is read before the event loop runs again, so the sample holds the call itself
        // and not the handling of its outcome.
        runs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
                .count());
        RunEventLoopUntil([&] { return window.logLines.size() > logBefore; },
                          std::chrono::seconds(30));
    }
    std::sort(runs.begin(), runs.end());
    // Of nine sorted samples this is index 4, with four on either side, so a single slow post does
    // not move the figure.
    return runs[runs.size() / 2];
}

// The caller decides met; goal is only text. Figures are printed unquoted, so a comma in one would
// split the CSV column.
void Row(const char* figure, double ours, double reference, const char* goal, bool met)
{
    std::printf("%s,%.2f,%.2f,%.4f,%s,%s\n", figure, ours, reference, ours / reference, goal,
                met ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    // Set before wxEntryStart, which then uses this console application, so no display is needed.
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    {
        // The inner block destroys the loop, window and manager before wxWidgets is shut down
        // below.
        TestEventLoop loop;
        VirtualChipLayout layout = SampleChipLayout();
        layout.flash.size = kFlashSize;
        VirtualBench bench = MakeVirtualBench(layout);
        InstallDeviceLink(bench.bus);
        RecordingWindow window;
        ProgramManager manager;
        manager.SetWindow(&window);
        manager.Config().MemorySelectFlash = true;
        manager.Config().ProgramFlashData = Rows(layout.flash.address, kFlashSize);
        const size_t blocks = kFlashSize / 64;

        const Measured program = Run(manager, window, bench, &ProgramManager::StartProgram, blocks);
        const Measured verify = Run(manager, window, bench, &ProgramManager::StartVerify, blocks);
        // A success level is not enough for verify: its last line must match this text exactly,
        // newline included.
        if (!program.ok || !verify.ok || window.logLines.back().text != "Flash: equal.\n") {
            std::fprintf(stderr, "the operations did not succeed: %s\n",
                         window.logLines.empty() ? "" : window.logLines.back().text.c_str());
            return 1;
        }
        const char* goal = "<0.02";
        Row("program 64 KiB: host us per block vs USB full-speed floor",
            program.microsecondsPerBlock, kUsbFloorPerBlockUs, goal,
            program.microsecondsPerBlock < kGoalRatio * kUsbFloorPerBlockUs);
        Row("verify 64 KiB: host us per block vs USB full-speed floor", verify.microsecondsPerBlock,
            kUsbFloorPerBlockUs, goal,
            verify.microsecondsPerBlock < kGoalRatio * kUsbFloorPerBlockUs);
        // The first element spells out its type so that the braced second one can take it.
        for (const auto& [name, measured] :
             {std::pair<const char*, Measured>{"program", program}, {"verify", verify}}) {
            const std::string enumerations = std::string(name) + ": enumerations per operation";
            const std::string opens = std::string(name) + ": opens per operation";
            Row(enumerations.c_str(), static_cast<double>(measured.enumerations), 1.0, "=1",
                measured.enumerations == 1);
            Row(opens.c_str(), static_cast<double>(measured.opens), 1.0, "=1", measured.opens == 1);
        }

        // Built before either timing, so only posting is compared. The jobs differ 16,384 times in
        // size, so a post that copied the rows would far exceed the factor of 2.
        const SharedRows large = PatternRows(layout.flash.address, 16 * 1024 * 1024);
        manager.Config().ProgramFlashData = PatternRows(layout.flash.address, 1024);
        const double smallPost = PostMicroseconds(manager, window);
        manager.Config().ProgramFlashData = large;
        const double largePost = PostMicroseconds(manager, window);
        Row("post a request: 16 MiB job us vs 1 KiB job", largePost, smallPost, "<2",
            largePost < 2 * smallPost);
        InstallHidBackend(nullptr);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
