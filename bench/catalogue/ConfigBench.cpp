// Loads and saves a program configuration holding 1 MiB of Flash data and sets
// each beside the plain JsonCpp work on the same file in the same run: the
// load beside parsing the file into a document, the save beside writing the
// same document to a file. Prints one row per figure: figure, ours (ms),
// reference (ms), ratio, goal, met.
//
// Cost is the process's own processor time, the median of several runs, so
// other programs on a busy machine neither stretch nor spike the figures.

#include "FileContents.h"
#include "ProgramConfigFile.h"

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

double MedianMilliseconds(const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        const double start = ProcessorMilliseconds();
        work();
        runs.push_back(ProcessorMilliseconds() - start);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// A job whose Flash data is 1 MiB in lines of 16 bytes; `variant` changes one
// byte, so two variants differ and a save has something to write.
ProgramConfigRecord LargeJob(uint8_t variant)
{
    ProgramConfigRecord record;
    record.MemoryDeviceName = "QZ8N16";
    record.MemorySelectFlash = true;
    RowListBuilder rows;
    const size_t lines = kFlashBytes / kLineBytes;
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

void PrintRow(const char* figure, double ours, double reference)
{
    const double ratio = ours / reference;
    std::printf("%s,%.1f,%.1f,%.2f,%.1f,%s\n", figure, ours, reference, ratio, kGoal,
                ratio <= kGoal ? "yes" : "no");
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
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
