#pragma once

#include "TraceRecord.h"

#include <optional>
#include <string>
#include <vector>

// A known day of a line, for the report and for comparing stores: two
// stations, three boxes, boards with and without serial numbers.
//   line-1 BOX-1, numbered: 100 passes first time; 101 fails its program and
//     passes on the retry; 102 fails its verify; 103 is programmed here and
//     fails its verify on line-2.
//   line-2 BOX-2, no numbers: a run that passes; a run whose program fails;
//     an identification (no board); a run that passes.
//   line-2 BOX-3, no numbers, another device and no job: a failed contact,
//     then the same board programmed and verified.
inline std::vector<TraceRecord> KnownLineRecords()
{
    struct Row {
        const char* time;
        const char* station;
        const char* box;
        const char* device;
        const char* job;
        const char* operation;
        bool ok;
        std::optional<uint64_t> serial;
    };
    const Row rows[] = {
        {"08:00", "line-1", "BOX-1", "VK32F030", "board.pcf", "erase", true, 100},
        {"08:01", "line-1", "BOX-1", "VK32F030", "board.pcf", "program", true, 100},
        {"08:02", "line-1", "BOX-1", "VK32F030", "board.pcf", "verify", true, 100},
        {"08:03", "line-1", "BOX-1", "VK32F030", "board.pcf", "program", false, 101},
        {"08:04", "line-1", "BOX-1", "VK32F030", "board.pcf", "program", true, 101},
        {"08:05", "line-1", "BOX-1", "VK32F030", "board.pcf", "verify", true, 101},
        {"08:06", "line-1", "BOX-1", "VK32F030", "board.pcf", "program", true, 102},
        {"08:07", "line-1", "BOX-1", "VK32F030", "board.pcf", "verify", false, 102},
        {"08:10", "line-2", "BOX-2", "VK32F030", "board.pcf", "erase", true, std::nullopt},
        {"08:11", "line-2", "BOX-2", "VK32F030", "board.pcf", "program", true, std::nullopt},
        {"08:12", "line-2", "BOX-2", "VK32F030", "board.pcf", "verify", true, std::nullopt},
        {"08:13", "line-2", "BOX-2", "VK32F030", "board.pcf", "erase", true, std::nullopt},
        {"08:14", "line-2", "BOX-2", "VK32F030", "board.pcf", "program", false, std::nullopt},
        {"08:15", "line-2", "BOX-2", "VK32F030", "board.pcf", "identify", true, std::nullopt},
        {"08:16", "line-2", "BOX-2", "VK32F030", "board.pcf", "erase", true, std::nullopt},
        {"08:17", "line-2", "BOX-2", "VK32F030", "board.pcf", "program", true, std::nullopt},
        {"08:18", "line-2", "BOX-2", "VK32F030", "board.pcf", "verify", true, std::nullopt},
        {"08:20", "line-2", "BOX-3", "VK16F001", "", "connect", false, std::nullopt},
        {"08:21", "line-2", "BOX-3", "VK16F001", "", "program", true, std::nullopt},
        {"08:22", "line-2", "BOX-3", "VK16F001", "", "verify", true, std::nullopt},
        {"08:30", "line-1", "BOX-1", "VK32F030", "board.pcf", "program", true, 103},
        {"08:31", "line-2", "BOX-2", "VK32F030", "board.pcf", "verify", false, 103},
    };
    std::vector<TraceRecord> records;
    for (const Row& row : rows) {
        TraceRecord record;
        record.time = std::string("2026-12-18T") + row.time + ":00.250Z";
        record.station = row.station;
        record.boxSerial = row.box;
        record.firmwareVersion = "V2.10";
        record.targetId = "A1B2C3";
        record.device = row.device;
        record.jobFile = row.job;
        if (*row.job != '\0')
            record.images = {{"Job", row.job, std::string(64, 'c')}};
        record.operation = row.operation;
        record.ok = row.ok;
        record.message =
            row.ok ? "Flash: Successful, \"done\"." : "Flash: Failed.\nError Code: 03.";
        record.durationSeconds = 1.0 / 3.0;
        record.serialNumber = row.serial;
        records.push_back(record);
    }
    return records;
}
