/*
 * Turns a flat list of traceability records into yield rows. FindBoards first groups the records
 * into boards, by serial number or by run; CountYield then tallies those boards for the total and,
 * through CountGroup, per station, box, device and job. Boards hold pointers into the caller's
 * records, which must stay in place until the counting is done. The records are expected oldest
 * first, since a board's last one decides whether it passed.
 */
#include "BoardYield.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

// The board operations in the order one run takes them; -1 for others.
int RunOrder(const std::string& operation)
{
    static const char* const kOrder[] = {"connect", "blank",  "erase",
                                         "program", "verify", "protect"};
    for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
        if (operation == kOrder[i])
            return i;
    return -1;
}

using Board = std::vector<const TraceRecord*>;

// Splits the board operations into boards, each oldest first.
std::vector<Board> FindBoards(const std::vector<TraceRecord>& records)
{
    std::vector<Board> boards;
    // Both maps hold indexes into boards, not pointers, because the vector may move its elements
    // as it grows.
    std::map<uint64_t, size_t> bySerial;
    // The board each station's box is on, for records without a number.
    std::map<std::pair<std::string, std::string>, size_t> byBox;
    for (const TraceRecord& record : records) {
        const int order = RunOrder(record.operation);
        if (order < 0)
            continue;
        if (record.serialNumber) {
            const auto [at, added] = bySerial.emplace(*record.serialNumber, boards.size());
            if (added)
                boards.emplace_back();
            boards[at->second].push_back(&record);
            continue;
        }
        const auto box = std::make_pair(record.station, record.boxSerial);
        const auto current = byBox.find(box);
        // The rank must rise strictly: connect (0), erase (2), program (3) is one board though
        // blank was skipped, but a second program (3) opens another.
        const bool continues = current != byBox.end() && [&] {
            const TraceRecord& last = *boards[current->second].back();
            return RunOrder(last.operation) < order && last.jobFile == record.jobFile &&
                   last.device == record.device;
        }();
        if (!continues) {
            byBox[box] = boards.size();
            boards.emplace_back();
        }
        boards[byBox[box]].push_back(&record);
    }
    return boards;
}

// A board that failed program and then succeeded on a repeat under the same serial number adds to
// passed but not to firstPass. The board must not be empty, as back() is read.
void Count(YieldRow& row, const Board& operations)
{
    ++row.boards;
    if (operations.back()->ok)
        ++row.passed;
    bool allOk = true;
    for (const TraceRecord* record : operations)
        allOk = allOk && record->ok;
    if (allOk)
        ++row.firstPass;
}

using NameOf = std::function<const std::string&(const TraceRecord&)>;

// One row per name: each board counted once under each name it ran under,
// with its operations there.
void CountGroup(const char* group, const NameOf& nameOf, const std::vector<Board>& boards,
                std::vector<YieldRow>& rows)
{
    std::map<std::string, YieldRow> byName;
    for (const Board& board : boards) {
        // A board programmed well at station A but failing verify at station B counts as passed
        // for A and failed for B, so a group's boards can add up to more than the total.
        std::map<std::string, Board> parts;
        for (const TraceRecord* record : board)
            parts[nameOf(*record)].push_back(record);
        for (const auto& [name, part] : parts) {
            YieldRow& row = byName[name];
            row.group = group;
            row.name = name;
            Count(row, part);
        }
    }
    for (const auto& entry : byName)
        rows.push_back(entry.second);
}

double Percent(int part, int whole)
{
    // 2 of 3 gives round(666.67) / 10 = 66.7; the 1000.0 keeps the division from being done in
    // integers.
    return whole == 0 ? 0.0 : std::round(1000.0 * part / whole) / 10.0;
}

} // namespace

double YieldRow::YieldPercent() const
{
    return Percent(passed, boards);
}

double YieldRow::FirstPassYieldPercent() const
{
    return Percent(firstPass, boards);
}

std::vector<YieldRow> CountYield(const std::vector<TraceRecord>& records)
{
    const std::vector<Board> boards = FindBoards(records);
    std::vector<YieldRow> rows(1);
    rows[0].group = "total";
    for (const Board& board : boards)
        Count(rows[0], board);
    CountGroup(
        "station", [](const TraceRecord& r) -> const std::string& { return r.station; }, boards,
        rows);
    CountGroup(
        "box", [](const TraceRecord& r) -> const std::string& { return r.boxSerial; }, boards,
        rows);
    CountGroup(
        "device", [](const TraceRecord& r) -> const std::string& { return r.device; }, boards,
        rows);
    CountGroup(
        "job", [](const TraceRecord& r) -> const std::string& { return r.jobFile; }, boards, rows);
    return rows;
}
