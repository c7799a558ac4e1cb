// Downloads a job with 1 MiB of Flash into the virtual box (a chip from the
// sample catalogue, no report delay) and compares the host's time, package
// building included, with what the same reports take on a USB full-speed
// interrupt endpoint (1 ms per report); and the package building's peak heap
// growth with the package plus one copy of the rows. Rounds alternate the
// download and the build; medians are reported. Prints CSV rows: figure,
// ours, reference, ratio, goal, met.

#include "BenchFigures.h"
#include "CatalogueChipLayout.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Heap bytes in use and their high-water mark, for the whole process.
std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_peakBytes{0};

constexpr uint32_t kFlashBytes = 1024 * 1024;
constexpr double kUsbFloorPerReportMs = 1.0;
constexpr double kGoalRatio = 0.02;
constexpr int kRounds = 5;

void Row(const char* figure, double ours, double reference, const char* goal, bool met)
{
    std::printf("%s,%.2f,%.2f,%.4f,%s,%s\n", figure, ours, reference, ours / reference, goal,
                met ? "yes" : "no");
}

} // namespace

void* operator new(size_t size)
{
    // The size is kept in front of the block, so delete knows what it frees.
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t live = g_liveBytes += size;
    size_t peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    g_liveBytes -= *static_cast<size_t*>(block);
    std::free(block);
}

void operator delete(void* pointer, size_t) noexcept
{
    operator delete(pointer);
}

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int result = 0;
    {
        TestEventLoop loop;
        const VirtualChipLayout layout = CatalogueChipLayout("MR3210");
        VirtualBench bench = MakeVirtualBench(layout);
        InstallDeviceLink(bench.bus);
        RecordingWindow window;
        ProgramManager manager;
        manager.SetWindow(&window);
        manager.SelectDevice("MR3210");
        manager.Config().MemorySelectFlash = true;
        manager.Config().ProgramFlashData = PatternRows(layout.flash.address, kFlashBytes);
        const DeviceDescription description = manager.CurrentDeviceDescription();
        const RowList& rows = *manager.Config().ProgramFlashData;
        // One copy of the rows: their bytes and their runs (an entry and, at
        // most, a place in the list of longer runs each).
        const double rowCopy = static_cast<double>(rows.ByteCount() + rows.RunCount() * 16);

        std::vector<double> hostRatios;
        std::vector<double> hostMs;
        std::vector<double> floorMs;
        std::vector<double> peakBytes;
        size_t packageSize = 0;
        for (int round = 0; round < kRounds && result == 0; ++round) {
            const uint64_t reports = bench.box->WrittenCount() + bench.box->InputCount();
            const size_t logBefore = window.logLines.size();
            const auto started = std::chrono::steady_clock::now();
            manager.StartSequence();
            const bool ended = RunEventLoopUntil([&] { return window.logLines.size() > logBefore; },
                                                 std::chrono::minutes(5));
            const double took = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
            if (!ended || window.logLines.back().text != "Successful to download datas.") {
                std::fprintf(stderr, "the download did not succeed: %s\n",
                             window.logLines.empty() ? "" : window.logLines.back().text.c_str());
                result = 1;
                break;
            }
            const double floor =
                kUsbFloorPerReportMs *
                static_cast<double>(bench.box->WrittenCount() + bench.box->InputCount() - reports);
            hostMs.push_back(took);
            floorMs.push_back(floor);
            hostRatios.push_back(took / floor);

            // Let the finished request's leftovers go before measuring.
            RunEventLoopFor(std::chrono::milliseconds(50));
            OperationState state;
            std::vector<uint8_t> package;
            const size_t before = g_liveBytes.load();
            g_peakBytes = before;
            packageSize = manager.BuildPackage(state, rows, 3, description, package);
            peakBytes.push_back(static_cast<double>(g_peakBytes.load() - before));
        }
        if (result == 0) {
            const double ratio = Median(hostRatios);
            Row("download 1 MiB Flash: host ms (package building included) vs USB full-speed "
                "floor ms",
                Median(hostMs), Median(floorMs), "<0.02", ratio < kGoalRatio);
            const double peak = Median(peakBytes);
            Row("package building 1 MiB: peak heap bytes vs package plus one copy of the rows",
                peak, static_cast<double>(packageSize) + rowCopy, "<=1",
                peak <= static_cast<double>(packageSize) + rowCopy);
        }
        InstallHidBackend(nullptr);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
