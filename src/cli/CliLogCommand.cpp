/*
 * Answers the log command: RunLogCommand builds a filter from the options, reads the matching
 * records and serial numbers from an existing log, and hands both lists to one of three printers.
 * Table and CSV share the small text helpers, so they show the same result words and seconds,
 * while JSON keeps typed values and null. Results go to stdout and complaints to stderr, and
 * nothing is printed to stdout until both queries have succeeded.
 */
#include "CliLogCommand.h"

#include "CliOptions.h"
#include "CliTextTable.h"
#include "TraceLocationChoice.h"
#include "TraceStore.h"
#include "TraceTime.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// RunLogCommand returns this value directly, so a bad --since or a log that cannot be opened ends
// with the usage exit code, while a failing query ends with kFailed.
int Refuse(const std::string& text)
{
    std::fprintf(stderr, "velkprog-cli: %s\n", text.c_str());
    return CliExit::kUsage;
}

// A record without a number gives an empty cell, which keeps it apart from serial number 0.
std::string SerialText(const std::optional<uint64_t>& serial)
{
    return serial ? std::to_string(*serial) : std::string();
}

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Joins memory, file name and digest of each image, with "; " between images; no images gives an
// empty text. The table asks for the first 12 characters of the digest, CSV for all of it.
std::string ImagesText(const TraceRecord& record, bool shortDigests)
{
    std::string text;
    for (const TraceImage& image : record.images) {
        text += (text.empty() ? "" : "; ") + image.memory + " " + image.file +
                " sha256:" + (shortDigests ? image.sha256.substr(0, 12) : image.sha256);
    }
    return text;
}

// A number still allocated is spent all the same: its chip's result was never
// told, so it is not handed out again.
std::string SerialResultText(const SerialEntry& serial)
{
    return serial.state == SerialState::Allocated ? "spent, no result"
                                                  : SerialStateName(serial.state);
}

void PrintRecordTable(const std::vector<TraceRecord>& records,
                      const std::vector<SerialEntry>& serials)
{
    std::vector<std::vector<std::string>> rows = {{"TIME", "STATION", "BOX", "FIRMWARE", "TARGET",
                                                   "DEVICE", "JOB", "IMAGES", "OPERATION", "RESULT",
                                                   "SECONDS", "SERIAL", "MESSAGE"}};
    for (const TraceRecord& record : records) {
        // The message's own line breaks would break the table's lines.
        std::string message = record.message;
        // Trailing breaks and spaces go first, so "A\nB\n" becomes "A B" with no blank at the end;
        // the empty test guards back() when the message holds nothing else.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        std::replace(message.begin(), message.end(), '\n', ' ');
        rows.push_back({record.time, record.station, record.boxSerial, record.firmwareVersion,
                        record.targetId, record.device, record.jobFile, ImagesText(record, true),
                        record.operation, record.ok ? "ok" : "failed",
                        SecondsText(record.durationSeconds), SerialText(record.serialNumber),
                        message});
    }
    PrintTextTable(rows);
    std::printf("\n%zu record(s).\n", records.size());
    if (serials.empty())
        return;
    std::printf("\nSerial numbers:\n");
    // Assigning drops the record rows, so the second table starts from its own heading.
    rows = {{"SERIAL", "RESULT", "ALLOCATED", "FINISHED", "STATION", "BOX", "MESSAGE"}};
    for (const SerialEntry& serial : serials)
        rows.push_back({std::to_string(serial.number), SerialResultText(serial), serial.allocatedAt,
                        serial.finishedAt, serial.station, serial.boxSerial, serial.message});
    PrintTextTable(rows);
}

// One table for both kinds of row, so a spreadsheet takes it whole: a serial
// number's row carries its allocation time, its result and its message.
void PrintCsv(const std::vector<TraceRecord>& records, const std::vector<SerialEntry>& serials)
{
    // Both kinds of row below must fill these 14 columns in this order; a new column needs a cell
    // in each.
    PrintCsvLine({"kind", "time", "station", "box", "firmware", "target", "device", "job", "images",
                  "operation", "result", "seconds", "serial", "message"});
    for (const TraceRecord& record : records)
        PrintCsvLine({"record", record.time, record.station, record.boxSerial,
                      record.firmwareVersion, record.targetId, record.device, record.jobFile,
                      ImagesText(record, false), record.operation, record.ok ? "ok" : "failed",
                      SecondsText(record.durationSeconds), SerialText(record.serialNumber),
                      record.message});
    // The five empty cells in a row cover firmware to images, and the later one covers seconds.
    // The finishing time has no column here; the table and JSON show it.
    for (const SerialEntry& serial : serials)
        PrintCsvLine({"serial", serial.allocatedAt, serial.station, serial.boxSerial, "", "", "",
                      "", "", "allocate", SerialResultText(serial), "",
                      std::to_string(serial.number), serial.message});
}

// ---- JSON -------------------------------------------------------------------------

Json::Value RecordJson(const TraceRecord& record)
{
    Json::Value object;
    object["time"] = record.time;
    object["station"] = record.station;
    object["box"] = record.boxSerial;
    object["firmware"] = record.firmwareVersion;
    object["target"] = record.targetId;
    object["device"] = record.device;
    object["job"] = record.jobFile;
    // Starts as an array, so a record without images gives [] and not null.
    Json::Value images(Json::arrayValue);
    for (const TraceImage& image : record.images) {
        Json::Value entry;
        entry["memory"] = image.memory;
        entry["file"] = image.file;
        entry["sha256"] = image.sha256;
        images.append(entry);
    }
    object["images"] = images;
    object["operation"] = record.operation;
    object["ok"] = record.ok;
    object["message"] = record.message;
    object["seconds"] = record.durationSeconds;
    // Null, not a missing key, marks a record without a number, so every record object has the
    // same keys.
    object["serial"] =
        record.serialNumber ? Json::Value(Json::UInt64(*record.serialNumber)) : Json::Value();
    return object;
}

Json::Value SerialJson(const SerialEntry& serial)
{
    Json::Value object;
    object["serial"] = Json::UInt64(serial.number);
    object["state"] = SerialStateName(serial.state);
    // Three outcomes: null while the number is still allocated, true when it succeeded, false in
    // any other state.
    object["ok"] = serial.state == SerialState::Allocated
                       ? Json::Value()
                       : Json::Value(serial.state == SerialState::Succeeded);
    object["allocated"] = serial.allocatedAt;
    object["finished"] = serial.finishedAt.empty() ? Json::Value() : Json::Value(serial.finishedAt);
    object["station"] = serial.station;
    object["box"] = serial.boxSerial;
    object["message"] = serial.message;
    return object;
}

void PrintJson(const std::vector<TraceRecord>& records, const std::vector<SerialEntry>& serials)
{
    Json::Value root;
    root["records"] = Json::Value(Json::arrayValue);
    for (const TraceRecord& record : records)
        root["records"].append(RecordJson(record));
    root["serials"] = Json::Value(Json::arrayValue);
    for (const SerialEntry& serial : serials)
        root["serials"].append(SerialJson(serial));
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    // These two settings round to three digits after the point, so 12.3456 seconds comes out as
    // 12.346, as in the other formats.
    writer["precision"] = 3;
    writer["precisionType"] = "decimal";
    std::printf("%s\n", Json::writeString(writer, root).c_str());
}

} // namespace

int RunLogCommand(const CliOptions& options)
{
    TraceFilter filter;
    std::string error;
    // An empty --since skips the parsing; text that cannot be normalized ends the command before
    // the log is opened.
    if (!options.logSince.empty() && !NormalizeTraceTime(options.logSince, filter.since, error))
        return Refuse("--since: " + error);
    filter.boxSerial = options.logBox;
    filter.serialNumber = options.logSerial;

    std::unique_ptr<TraceStore> store = OpenExistingTraceLog(options, error);
    if (!store)
        return Refuse(error);
    std::vector<TraceRecord> records;
    std::vector<SerialEntry> serials;
    // The second query runs only if the first succeeded, so error holds the reason of the one that
    // failed.
    if (!store->Query(filter, records, error) || !store->QuerySerials(filter, serials, error)) {
        std::fprintf(stderr, "velkprog-cli: traceability log %s: %s\n", store->Location().c_str(),
                     error.c_str());
        return CliExit::kFailed;
    }

    // The json option wins over format; a format that is neither json nor csv prints the table.
    const std::string format = options.json ? "json" : options.format;
    if (format == "json")
        PrintJson(records, serials);
    else if (format == "csv")
        PrintCsv(records, serials);
    else
        PrintRecordTable(records, serials);
    std::fflush(stdout);
    return CliExit::kSuccess;
}
