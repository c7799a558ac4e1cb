/*
 * Turns the records of the traceability log into yield rows and prints them as a table, CSV or
 * JSON. The command checks the start time, opens the log, queries it and counts the yield before
 * it prints anything, so a run that fails leaves standard output empty and explains itself on
 * standard error. The three printers take the same rows and differ only in how they show missing
 * names and percentages.
 */
#include "CliReportCommand.h"

#include "BoardYield.h"
#include "CliOptions.h"
#include "CliTextTable.h"
#include "TraceLocationChoice.h"
#include "TraceStore.h"
#include "TraceTime.h"

#include <json/json.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kBoardNote =
    "A board is a serial number, or without one a run of operations on one box; "
    "first-pass: none of its operations failed.";

// Returns the usage exit code so that a caller can report and leave in one statement.
int Refuse(const std::string& text)
{
    std::fprintf(stderr, "velkprog-cli: %s\n", text.c_str());
    return CliExit::kUsage;
}

// Rounds to one decimal for the table and the CSV: 66.666 becomes "66.7". The percent sign is left
// to the caller.
std::string PercentText(double percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return text;
}

void PrintTable(const std::vector<YieldRow>& rows)
{
    std::vector<std::vector<std::string>> cells = {
        {"GROUP", "NAME", "BOARDS", "PASSED", "FAILED", "FIRST-PASS", "YIELD", "FIRST-PASS YIELD"}};
    // A row without a name shows "-", except the total row, whose name cell may stay blank.
    for (const YieldRow& row : rows)
        cells.push_back({row.group, row.group == "total" || !row.name.empty() ? row.name : "-",
                         std::to_string(row.boards), std::to_string(row.passed),
                         std::to_string(row.Failed()), std::to_string(row.firstPass),
                         PercentText(row.YieldPercent()) + "%",
                         PercentText(row.FirstPassYieldPercent()) + "%"});
    PrintTextTable(cells);
    std::printf("\n%s\n", kBoardNote);
}

void PrintCsv(const std::vector<YieldRow>& rows)
{
    PrintCsvLine({"group", "name", "boards", "passed", "failed", "first_pass", "yield_percent",
                  "first_pass_yield_percent"});
    // Percentages go out without a percent sign, so a reader of the CSV can take them as numbers.
    for (const YieldRow& row : rows)
        PrintCsvLine({row.group, row.name, std::to_string(row.boards), std::to_string(row.passed),
                      std::to_string(row.Failed()), std::to_string(row.firstPass),
                      PercentText(row.YieldPercent()), PercentText(row.FirstPassYieldPercent())});
}

void PrintJson(const std::vector<YieldRow>& rows, const std::string& since)
{
    Json::Value root;
    // Without a start time "since" is null rather than an empty string.
    root["since"] = since.empty() ? Json::Value() : Json::Value(since);
    root["rows"] = Json::Value(Json::arrayValue);
    for (const YieldRow& row : rows) {
        Json::Value object;
        object["group"] = row.group;
        object["name"] = row.name;
        object["boards"] = row.boards;
        object["passed"] = row.passed;
        object["failed"] = row.Failed();
        object["firstPass"] = row.firstPass;
        object["yieldPercent"] = row.YieldPercent();
        object["firstPassYieldPercent"] = row.FirstPassYieldPercent();
        root["rows"].append(object);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    // One decimal at most, to match the table: 66.666 is written as 66.7.
    writer["precision"] = 1;
    writer["precisionType"] = "decimal";
    std::printf("%s\n", Json::writeString(writer, root).c_str());
}

} // namespace

int RunReportCommand(const CliOptions& options)
{
    TraceFilter filter;
    std::string error;
    if (!options.logSince.empty() && !NormalizeTraceTime(options.logSince, filter.since, error))
        return Refuse("--since: " + error);
    // A log that cannot be opened counts as a usage error, while a query that fails on an opened
    // log returns kFailed.
    std::unique_ptr<TraceStore> store = OpenExistingTraceLog(options, error);
    if (!store)
        return Refuse(error);
    std::vector<TraceRecord> records;
    if (!store->Query(filter, records, error)) {
        std::fprintf(stderr, "velkprog-cli: traceability log %s: %s\n", store->Location().c_str(),
                     error.c_str());
        return CliExit::kFailed;
    }
    const std::vector<YieldRow> rows = CountYield(records);
    // --json wins over --format. A format that is neither "json" nor "csv", the empty one
    // included, gives the table.
    const std::string format = options.json ? "json" : options.format;
    if (format == "json")
        PrintJson(rows, filter.since);
    else if (format == "csv")
        PrintCsv(rows);
    else
        PrintTable(rows);
    std::fflush(stdout);
    return CliExit::kSuccess;
}
