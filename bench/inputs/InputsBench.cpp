// Reads a product list and a device description of 1,000 entries and of
// 40,000 entries and sets the time per entry of the large one beside that of
// the small one: a reader that takes linear time keeps the ratio near 1, one
// that takes quadratic time multiplies it by the size. Prints one row per
// input: figure, ours (microseconds per entry at 40,000), reference
// (microseconds per entry at 1,000), ratio, goal, met.
//
// Entries come in shuffled name order, as nothing makes a file sorted. Cost is
// the process's own processor time, the median of several rounds taken in
// turns, so other programs on a busy machine neither stretch nor spike the
// figures.
//
// Every read starts with the memory freed before it given back to the
// system, so both sizes get fresh pages for what they keep, as when the
// application reads a list once at start. Otherwise the small input, read
// again and again, would reuse what its previous read freed, while the large
// read, whose memory the allocator gives back each time, never can: on this
// machine a fresh page costs several microseconds, and that difference alone
// outweighed the reading itself.

#include "BenchFigures.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kSmall = 1000;
constexpr size_t kLarge = 40000;
constexpr double kGoal = 2.0;

double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The numbers 1..count in an order fixed by the seed.
std::vector<size_t> Shuffled(size_t count)
{
    std::vector<size_t> numbers(count);
    for (size_t index = 0; index < count; ++index)
        numbers[index] = index + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(2024));
    return numbers;
}

std::string ProductList(size_t entries)
{
    std::string text = "[Device_Descriptions]\nVersion=1.0\nFamily=QZ8\n[Device_List]\n";
    for (size_t number : Shuffled(entries)) {
        const std::string stem = "QZ" + std::to_string(number);
        // QZ7=QZ7A QZ7B QZ7.dvc
        for (const char* piece : {"=", "A ", "B ", ".dvc\n"}) {
            text += stem;
            text += piece;
        }
    }
    return text;
}

// A description whose options come in both option sections; the options are
// the entries.
std::string ScrambledDescription(size_t options)
{
    std::string fields = "[Design_Option/NAME_ADDR_Bit]\n";
    std::string choices = "[Design_Option/Description]\n";
    for (size_t number = 1; number <= options; ++number) {
        const std::string key = "opt_" + std::to_string(number);
        fields += key + "=OPTION" + std::to_string(number) + " 0x08180002 0\n";
        choices += key + "=[0x01]Enable;[0x00]Disable\n";
    }
    std::string text =
        "[Features_Core]\ndevice_name=QZ8N16\nflash_size=32-Kbyte\n" + fields + choices;
    ApplyDescriptionKey(text.data(), text.size());
    return text;
}

void WriteFile(const wxString& path, const std::string& bytes)
{
    std::ofstream(path.fn_str(), std::ios::binary | std::ios::trunc) << bytes;
}

// Microseconds per entry of reading the small and the large input, measured
// in turns so that a busy spell of the machine touches both alike. A small
// sample reads its input as many times as the large one has entries more, so
// both samples are of a like length.
void MicrosecondsPerEntry(const std::function<void(size_t entries)>& read, double& large,
                          double& small)
{
    constexpr int kRounds = 5;
    constexpr size_t kSmallReads = kLarge / kSmall;
    const auto coldRead = [&](size_t entries) {
        malloc_trim(0);
        const double start = ProcessorMilliseconds();
        read(entries);
        return ProcessorMilliseconds() - start;
    };
    std::vector<double> largeTimes, smallTimes;
    for (int round = 0; round < kRounds; ++round) {
        double smallMs = 0;
        for (size_t repeat = 0; repeat < kSmallReads; ++repeat)
            smallMs += coldRead(kSmall);
        smallTimes.push_back(smallMs * 1000.0 / (kSmall * kSmallReads));
        largeTimes.push_back(coldRead(kLarge) * 1000.0 / kLarge);
    }
    large = Median(largeTimes);
    small = Median(smallTimes);
}

void PrintRow(const char* figure, double large, double small)
{
    const double ratio = large / small;
    std::printf("%s,%.2f,%.2f,%.2f,%.1f,%s\n", figure, large, small, ratio, kGoal,
                ratio <= kGoal ? "yes" : "no");
}

bool Run(const wxString& folder)
{
    const auto listPath = [&](size_t entries) {
        return folder + wxString::Format("/L%zu_product_list.ini", entries);
    };
    const auto descriptionPath = [&](size_t entries) {
        return folder + wxString::Format("/D%zu/QZ8N16.dvc", entries);
    };
    for (size_t entries : {kSmall, kLarge}) {
        WriteFile(listPath(entries), ProductList(entries));
        if (!wxFileName::Mkdir(wxFileName(descriptionPath(entries)).GetPath()))
            return false;
        WriteFile(descriptionPath(entries), ScrambledDescription(entries));
    }
    double large = 0, small = 0;
    MicrosecondsPerEntry([&](size_t entries) { const DeviceListFile list(listPath(entries)); },
                         large, small);
    PrintRow("product list: us per entry at 40000 vs 1000 entries", large, small);
    MicrosecondsPerEntry(
        [&](size_t entries) { const DeviceConfigFile description(descriptionPath(entries)); },
        large, small);
    PrintRow("description: us per option at 40000 vs 1000 options", large, small);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    const wxString folder = wxFileName::CreateTempFileName("velk-inputs-bench-");
    wxRemoveFile(folder);
    if (!wxFileName::Mkdir(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", folder.utf8_str().data());
        return 1;
    }
    const bool ran = Run(folder);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return ran ? 0 : 1;
}
