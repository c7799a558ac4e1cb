// Reads 1 MiB of Flash back from the virtual box with no report delay and
// compares the host's time with what the same reports take on a USB
// full-speed interrupt endpoint (1 ms per report; a read block is four
// reports with its status query); the heap the rows read keep per byte; and
// the completion that hands 65,536 read rows to the job against the one that
// hands over 64. Prints CSV rows: figure, ours, reference, ratio, goal, met.
//
// The chip is a 1 MiB device of the bench's own, described in a scratch
// installation so that the engine reads its size as it would a real one.

#include "AppPaths.h"
#include "BenchFigures.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceCatalogue.h"

#include <wx/app.h>
#include <wx/init.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFlashBase = 0x08000000;
constexpr uint32_t kFlashSize = 1024 * 1024;
constexpr double kUsbFloorPerBlockUs = 4 * 1000.0;
constexpr double kGoalRatio = 0.02;
const char* const kIdentifier = "BN1M01";

void WriteText(const fs::path& path, const std::string& text, bool scrambled)
{
    std::string bytes = text;
    if (scrambled)
        ApplyDescriptionKey(bytes.data(), bytes.size());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch installation whose catalogue holds the 1 MiB device.
fs::path MakeInstallation()
{
    const fs::path root =
        fs::temp_directory_path() / ("velk-readback-bench-" + std::to_string(::getpid()));
    const fs::path device = root / "app" / "device";
    fs::create_directories(device / "BN1M");
    WriteText(device / "BN1M_product_list.ini",
              "[Device_Descriptions]\nVersion = 1.0.0\nFamily = BN1M\n\n[Device_List]\n"
              "BN1M01 = BN1M01\n",
              false);
    WriteText(device / "BN1M" / "BN1M01.dvc",
              "[Features_Core]\ndevice_name = BN1M01\nflash_size = 1048576\n"
              "flash_addr = 0x08000000\neeprom_size = 0\neeprom_addr = 0x00000000\n"
              "memory_type = eeprom\ndevice_vdd = 33\nchip_bit = 8\n\n"
              "[Safe_Key_Enable/NAME_ADDR_Bit]\nkey = SAFE_KEY 0x08180000 0xFF\n",
              true);
    return root;
}

VirtualChipLayout BenchLayout()
{
    VirtualChipLayout layout;
    layout.identifier = kIdentifier;
    layout.deviceName = kIdentifier;
    layout.flash = {kFlashBase, kFlashSize};
    layout.optionArea = {0x08180000, 16};
    layout.protectionAddress = 0x08180000;
    return layout;
}

size_t HeapInUse()
{
    // Large blocks are mapped apart from the heap proper: both count.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

SharedRows BuiltRows(size_t rows)
{
    RowListBuilder builder;
    builder.Reserve(rows, rows * 16);
    uint8_t bytes[16] = {};
    for (size_t row = 0; row < rows; ++row)
        builder.AddRow(kFlashBase + static_cast<uint32_t>(row * 16), bytes, 16);
    return builder.Build();
}

// The completion applying `rows` read rows, in microseconds.
double CompletionMicroseconds(ProgramManager& manager, const SharedRows& rows)
{
    OperationState state;
    state.message = "Flash: Successful to read flash.";
    MemoryUnitState unit;
    unit.unit = MemoryUnit::Flash;
    unit.readRows = rows;
    const auto started = std::chrono::steady_clock::now();
    manager.OnReadMemUnitDone(true, state, unit);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
        .count();
}

void Row(const char* figure, double ours, double reference, const char* goal, bool met)
{
    std::printf("%s,%.3f,%.3f,%.4f,%s,%s\n", figure, ours, reference, ours / reference, goal,
                met ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    const fs::path installation = MakeInstallation();
    SetAppDirForTesting(wxString(installation.string() + "/"));
    int exitCode = 0;
    {
        TestEventLoop loop;
        VirtualBench bench = MakeVirtualBench(BenchLayout());
        InstallDeviceLink(bench.bus);
        // The box's wire record is the simulator's memory, not the host's.
        bench.box->SetRecordLimit(16);
        DeviceCatalogue::GetInstance().Select("null", wxString());
        RecordingWindow window;
        ProgramManager manager;
        manager.SetWindow(&window);
        manager.SetSelectedMemoryUnit(MemoryUnit::Flash);

        const size_t heapBefore = HeapInUse();
        const size_t logBefore = window.logLines.size();
        const auto started = std::chrono::steady_clock::now();
        manager.StartReadMemUnit();
        const bool done = RunEventLoopUntil([&] { return window.logLines.size() > logBefore; },
                                            std::chrono::minutes(5));
        const double took =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
                .count();
        const size_t heapAfter = HeapInUse();
        if (!done || window.logLines.back().text != "Flash: Successful to read flash." ||
            manager.Config().ProgramFlashData->ByteCount() != kFlashSize) {
            std::fprintf(stderr, "the read did not succeed: %s\n",
                         window.logLines.empty() ? "" : window.logLines.back().text.c_str());
            exitCode = 1;
        } else {
            const double blocks = kFlashSize / 64.0;
            const double perBlock = took / blocks;
            Row("read back 1 MiB: host us per block vs USB full-speed floor", perBlock,
                kUsbFloorPerBlockUs, "<0.02", perBlock < kGoalRatio * kUsbFloorPerBlockUs);
            const double perByte =
                static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) /
                kFlashSize;
            Row("read back 1 MiB: heap kept per byte read vs 1 byte", perByte, 1.0, "<=2",
                perByte <= 2.0);
        }

        // Interleaved, so drift in the machine's load hits both alike.
        const SharedRows small = BuiltRows(64);
        const SharedRows large = BuiltRows(65536);
        std::vector<double> smallRuns;
        std::vector<double> largeRuns;
        for (int run = 0; run < 201; ++run) {
            smallRuns.push_back(CompletionMicroseconds(manager, small));
            largeRuns.push_back(CompletionMicroseconds(manager, large));
        }
        const double smallUs = Median(smallRuns);
        const double largeUs = Median(largeRuns);
        Row("read completion: 65,536 rows us vs 64 rows", largeUs, smallUs, "<2",
            largeUs < 2 * smallUs);
        InstallHidBackend(nullptr);
    }
    SetAppDirForTesting(wxString());
    fs::remove_all(installation);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return exitCode;
}
