// Loads and saves a program configuration holding 1 MiB of Flash data and sets
// each beside the plain JsonCpp work on the same file in the same run: the
// load beside parsing the file into a document, the save beside writing the
// same document to a file. Prints one row per figure: figure, ours (ms),
// reference (ms), ratio, goal, met.
//
// Cost is the process's own processor time, the median of several runs, so
// other programs on a busy machine neither stretch nor spike the figures.

#include "BenchFigures.h"
#include "FileContents.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ProgramFile.h"

#include <json/reader.h>
#include <json/writer.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr size_t kFlashBytes = 1024 * 1024;
constexpr size_t kLineBytes = 16;
constexpr int kRuns = 7;
constexpr double kGoal = 1.5;

double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double MedianMilliseconds(const std::function<void()>& work, int count = kRuns)
{
    std::vector<double> runs;
    for (int run = 0; run < count; ++run) {
        const double start = ProcessorMilliseconds();
        work();
        runs.push_back(ProcessorMilliseconds() - start);
    }
    return Median(runs);
}

// A job whose Flash data is `flashBytes` in lines of 16 bytes; `variant`
// changes one byte, so two variants differ and a save has something to write.
ProgramConfigRecord LargeJob(uint8_t variant, size_t flashBytes = kFlashBytes)
{
    ProgramConfigRecord record;
    record.MemoryDeviceName = "QZ8N16";
    record.MemorySelectFlash = true;
    RowListBuilder rows;
    const size_t lines = flashBytes / kLineBytes;
    uint32_t state = 2024;
    for (size_t line = 0; line < lines; ++line) {
        uint8_t bytes[kLineBytes];
        for (uint8_t& byte : bytes) {
            state = state * 1103515245 + 12345;
            byte = static_cast<uint8_t>(state >> 16);
        }
        if (line + 1 == lines)
            bytes[kLineBytes - 1] = variant;
        rows.AddRow(static_cast<uint32_t>(0x08000000 + line * kLineBytes), bytes, kLineBytes);
    }
    record.ProgramFlashData = rows.Build();
    return record;
}

std::unique_ptr<Json::CharReader> PlainReader()
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

void PrintRow(const char* figure, double ours, double reference, double goal = kGoal)
{
    const double ratio = ours / reference;
    std::printf("%s,%.1f,%.1f,%.2f,%.1f,%s\n", figure, ours, reference, ratio, goal,
                ratio <= goal ? "yes" : "no");
}

// The rows as Intel HEX in 16-byte records, as a toolchain writes them.
void WriteHex(const wxString& path, const RowList& rows)
{
    std::string text;
    text.reserve(rows.ByteCount() * 3);
    char line[64];
    uint32_t base = 0xFFFFFFFF;
    auto record = [&](unsigned count, unsigned offset, unsigned type, const uint8_t* data) {
        unsigned sum = count + (offset >> 8) + (offset & 0xFF) + type;
        std::snprintf(line, sizeof line, ":%02X%04X%02X", count, offset, type);
        text += line;
        for (unsigned i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "%02X", data[i]);
            text += line;
            sum += data[i];
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        const uint32_t address = rows.Address(row);
        if (address >> 16 != base) {
            base = address >> 16;
            const uint8_t upper[] = {static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base)};
            record(2, 0, 4, upper);
        }
        record(static_cast<unsigned>(rows.Length(row)), address & 0xFFFF, 0, rows.Values(row));
    }
    record(0, 0, 1, nullptr);
    ReplaceFileContents(path, text);
}

// A job file holding a 16 MiB image, loaded and saved, each beside loading
// the same image from Intel HEX.
void RunImageSized(const wxString& folder)
{
    constexpr size_t kImageBytes = 16 * 1024 * 1024;
    const wxString path = folder + "/image.pcf";
    const wxString hexPath = folder + "/image.hex";
    std::ofstream(path.fn_str()) << "{\"ProgramSettings\":{}}";
    const ProgramConfigRecord first = LargeJob(0x00, kImageBytes);
    const ProgramConfigRecord second = LargeJob(0xFF, kImageBytes);
    WriteHex(hexPath, *first.ProgramFlashData);
    ProgramConfigFile(path).SaveRecord(first);

    // One run of each in turn, so a busy moment of the machine falls on all
    // three alike.
    constexpr int kLargeRuns = 5;
    std::vector<double> hexLoads, jobLoads, jobSaves;
    ProgramConfigFile file(path);
    bool useSecond = true;
    for (int run = 0; run < kLargeRuns; ++run) {
        hexLoads.push_back(MedianMilliseconds([&] { ProgramFile image(hexPath); }, 1));
        jobLoads.push_back(MedianMilliseconds([&] { ProgramConfigFile loaded(path); }, 1));
        jobSaves.push_back(MedianMilliseconds(
            [&] {
                file.SaveRecord(useSecond ? second : first);
                useSecond = !useSecond;
            },
            1));
    }
    const double hexLoad = Median(hexLoads);
    const double jobLoad = Median(jobLoads);
    const double jobSave = Median(jobSaves);
    PrintRow("load job file with 16 MiB image vs HEX load", jobLoad, hexLoad, 2.0);
    PrintRow("save job file with 16 MiB image vs HEX load", jobSave, hexLoad, 2.0);
}

void Run(const wxString& folder)
{
    const wxString path = folder + "/large.pcf";
    std::ofstream(path.fn_str()) << "{\"ProgramSettings\":{}}";
    const ProgramConfigRecord first = LargeJob(0x00);
    const ProgramConfigRecord second = LargeJob(0xFF);
    ProgramConfigFile(path).SaveRecord(first);

    const double ourLoad = MedianMilliseconds([&] { ProgramConfigFile file(path); });
    Json::Value document;
    const double plainLoad = MedianMilliseconds([&] {
        std::string text;
        ReadFileContents(path, text);
        document = Json::Value();
        PlainReader()->parse(text.data(), text.data() + text.size(), &document, nullptr);
    });

    ProgramConfigFile file(path);
    bool useSecond = true;
    const double ourSave = MedianMilliseconds([&] {
        file.SaveRecord(useSecond ? second : first);
        useSecond = !useSecond;
    });
    const wxString plainPath = folder + "/plain.pcf";
    const double plainSave = MedianMilliseconds([&] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "\t";
        std::ofstream(plainPath.fn_str(), std::ios::binary | std::ios::trunc)
            << Json::writeString(builder, document);
    });

    PrintRow("load 1 MiB Flash config vs JsonCpp parse", ourLoad, plainLoad);
    PrintRow("save 1 MiB Flash config vs JsonCpp write", ourSave, plainSave);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    const wxString folder = wxFileName::CreateTempFileName("velk-config-bench-");
    wxRemoveFile(folder);
    if (!wxFileName::Mkdir(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", folder.utf8_str().data());
        return 1;
    }
    Run(folder);
    RunImageSized(folder);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
