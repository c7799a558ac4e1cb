// Does one file operation the way the program does it, in a process of its
// own, and exits: the benchmarks time it from outside with process_timer,
// exactly as they time objcopy and srec_cat, or read the wall time it prints
// for an operation that needs the program's state set up first (a save needs
// a loaded job). Exits 0 only when the operation did what it should: a failed
// or partial load never counts as a fast one.
//
//   file_once image FILE            load an image (Intel HEX or binary)
//   file_once image-empty FILE      load an empty file, as the baseline of a load
//   file_once job FILE              load a job file
//   file_once json FILE             read a file and parse it with plain JsonCpp
//   file_once time-image FILE       load an image; print its wall milliseconds
//   file_once time-save-job JOB HEX load JOB, take the image HEX as its Flash
//                                   data and save; print the save's wall
//                                   milliseconds (the safe save forces the
//                                   file to disk)
//   file_once time-json-write JOB OUT
//                                   parse JOB with plain JsonCpp and write it
//                                   to OUT, forced to disk; print the write's
//                                   wall milliseconds
//   file_once make-job JOB HEX      write a job whose Flash data is the image

#include "FileContents.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <json/reader.h>
#include <json/writer.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

wxString Path(const char* text)
{
    return wxString::FromUTF8(text);
}

bool LoadImage(const char* path)
{
    const ProgramFile image(Path(path));
    return image.GetStatusText() == ImageStatus::kSuccess && image.GetRows()->ByteCount() > 0;
}

bool LoadEmpty(const char* path)
{
    const ProgramFile image(Path(path));
    return image.GetStatusText() == ImageStatus::kFileEmpty;
}

bool LoadJob(const char* path)
{
    const ProgramConfigFile job(Path(path));
    return job.GetLoadResult() == ConfigLoadResult::Loaded;
}

// As the configuration file's own reader is set up.
bool ParseJson(const char* path, Json::Value& document)
{
    std::string text;
    if (!ReadFileContents(Path(path), text))
        return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &document, nullptr);
}

bool Timed(const std::function<bool()>& work)
{
    const Clock::time_point start = Clock::now();
    const bool ok = work();
    std::printf("%.2f\n", MillisecondsSince(start));
    return ok;
}

// The load only: freeing the image later is not part of what the user waits
// for.
bool TimeImage(const char* path)
{
    std::optional<ProgramFile> image;
    Timed([&] {
        image.emplace(Path(path));
        return true;
    });
    return image->GetStatusText() == ImageStatus::kSuccess && image->GetRows()->ByteCount() > 0;
}

bool TimeSaveJob(const char* jobPath, const char* hexPath)
{
    ProgramConfigFile job(Path(jobPath));
    const ProgramFile image(Path(hexPath));
    if (job.GetLoadResult() != ConfigLoadResult::Loaded ||
        image.GetStatusText() != ImageStatus::kSuccess)
        return false;
    ProgramConfigRecord record = job.GetRecord();
    record.ProgramFlashData = image.GetRows();
    return Timed([&] { return job.SaveRecord(record) == ConfigSaveResult::Written; });
}

// The plain way to write a document durably: the text, then fsync.
bool TimeJsonWrite(const char* jobPath, const char* outPath)
{
    Json::Value document;
    if (!ParseJson(jobPath, document))
        return false;
    return Timed([&] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "\t";
        const std::string text = Json::writeString(builder, document);
        FILE* file = std::fopen(outPath, "wb");
        if (!file)
            return false;
        bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        ok = std::fflush(file) == 0 && ok;
        ok = fsync(fileno(file)) == 0 && ok;
        return std::fclose(file) == 0 && ok;
    });
}

bool MakeJob(const char* jobPath, const char* hexPath)
{
    const ProgramFile image(Path(hexPath));
    if (image.GetStatusText() != ImageStatus::kSuccess)
        return false;
    std::ofstream(jobPath, std::ios::binary | std::ios::trunc) << "{\"ProgramSettings\":{}}";
    ProgramConfigFile job(Path(jobPath));
    ProgramConfigRecord record = job.GetRecord();
    record.MemoryDeviceName = "QZ8N16";
    record.MemorySelectFlash = true;
    record.ProgramFlashData = image.GetRows();
    return job.SaveRecord(record) == ConfigSaveResult::Written;
}

bool Run(int argc, char** argv)
{
    const std::string mode = argv[1];
    if (argc == 3) {
        if (mode == "image")
            return LoadImage(argv[2]);
        if (mode == "image-empty")
            return LoadEmpty(argv[2]);
        if (mode == "job")
            return LoadJob(argv[2]);
        if (mode == "json") {
            Json::Value document;
            return ParseJson(argv[2], document);
        }
        if (mode == "time-image")
            return TimeImage(argv[2]);
    }
    if (argc == 4) {
        if (mode == "time-save-job")
            return TimeSaveJob(argv[2], argv[3]);
        if (mode == "time-json-write")
            return TimeJsonWrite(argv[2], argv[3]);
        if (mode == "make-job")
            return MakeJob(argv[2], argv[3]);
    }
    std::fprintf(stderr, "unknown mode or wrong number of arguments: %s\n", mode.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODE FILE...\n", argv[0]);
        return 2;
    }
    const wxInitializer wx;
    if (!wx.IsOk())
        return 1;
    return Run(argc, argv) ? 0 : 1;
}
