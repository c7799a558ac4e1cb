// Loading program images through ProgramFile, one benchmark per image file
// named on the command line, with the memory the loaded image holds per image
// byte. bench/run_image_bench.sh runs it beside objcopy and srec_cat.
//
//   image_load_bench [benchmark flags] IMAGE...
//
// Run one image per process: memory freed by an earlier load stays with the
// allocator and would hide the next load's growth.

#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
long long StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return -1;
}

// Starts the peak resident size over from the current one.
bool ResetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    return static_cast<bool>(clearRefs.flush());
}

size_t ImageBytes(const ProgramFile& image)
{
    return image.GetRows()->ByteCount();
}

struct Measurement {
    bool loaded = false;
    size_t imageBytes = 0;
    // Peak resident memory of the load minus the resident memory before it,
    // per image byte; negative when the system does not tell.
    double memoryPerByte = -1;
};

// Done once per process, before any timed load.
Measurement MeasureOnce(const wxString& path)
{
    static std::optional<Measurement> measured;
    if (measured)
        return *measured;
    Measurement result;
    const bool peakReset = ResetPeak();
    const long long before = StatusBytes("VmRSS");
    {
        const ProgramFile image(path);
        const long long peak = StatusBytes("VmHWM");
        result.loaded = image.GetStatusText() == ImageStatus::kSuccess;
        result.imageBytes = ImageBytes(image);
        if (peakReset && before >= 0 && peak >= 0 && result.imageBytes > 0)
            result.memoryPerByte =
                static_cast<double>(peak - before) / static_cast<double>(result.imageBytes);
    }
    measured = result;
    return result;
}

void LoadImage(benchmark::State& state, const wxString& path)
{
    const Measurement measurement = MeasureOnce(path);
    if (!measurement.loaded) {
        state.SkipWithError("the image did not load completely");
        return;
    }
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counts
        const ProgramFile image(path);
        benchmark::DoNotOptimize(image.GetRows().Pointer().get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * measurement.imageBytes));
    state.counters["image_bytes"] = static_cast<double>(measurement.imageBytes);
    state.counters["memory_per_image_byte"] = measurement.memoryPerByte;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk())
        return 1;
    if (argc < 2) {
        fprintf(stderr, "usage: %s [benchmark flags] IMAGE...\n", argv[0]);
        return 2;
    }
    for (int index = 1; index < argc; ++index) {
        const wxString path = wxString::FromUTF8(argv[index]);
        const std::string name = "load/" + wxFileName(path).GetFullName().ToStdString();
        benchmark::RegisterBenchmark(name.c_str(), LoadImage, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
