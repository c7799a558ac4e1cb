#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One image a job sent: the memory it was for ("Flash", "EEPROM"), the file as
// named on the command line or in the job, and the SHA-256 of its bytes
// (lower-case hexadecimal), so a board can be traced to the exact image even
// after the file was overwritten.
struct TraceImage {
    std::string memory;
    std::string file;
    std::string sha256;

    bool operator==(const TraceImage& other) const
    {
        return memory == other.memory && file == other.file && sha256 == other.sha256;
    }
};

// One operation of one box, as the traceability log keeps it. Texts are UTF-8.
struct TraceRecord {
    // Store key; 0 until the record was read back from a store.
    int64_t id = 0;
    // UTC, ISO-8601 with milliseconds: "2026-12-18T05:07:12.345Z" (see
    // TraceTime.h). Text keeps the order and reads the same in every store.
    std::string time;
    std::string station;         // the host name unless the line names its stations
    std::string boxSerial;       // the programmer box; empty while unknown
    std::string firmwareVersion; // the box's firmware; empty while unknown
    std::string targetId;        // the six-character identifier the target reported
    std::string device;          // the device description's name
    std::string jobFile;         // the configuration file, empty for an ad-hoc job
    std::vector<TraceImage> images;
    std::string operation; // "program", "verify", "read", ...
    bool ok = false;
    std::string message;
    double durationSeconds = 0;
    // The serial number written into this chip, when the job writes one.
    std::optional<uint64_t> serialNumber;
};

// The state of one allocated serial number. A number is spent from the moment
// it is allocated; `Allocated` with no result means its process ended (or has
// not yet ended) before it told how the chip went.
enum class SerialState { Allocated, Succeeded, Failed };

// "allocated", "succeeded", "failed": the words the log command prints.
const char* SerialStateName(SerialState state);

struct SerialEntry {
    uint64_t number = 0;
    SerialState state = SerialState::Allocated;
    std::string allocatedAt; // same form as TraceRecord::time
    std::string finishedAt;  // empty while Allocated
    std::string station;
    std::string boxSerial;
    std::string message; // the result's message, empty while Allocated
};

// How numbers are handed out: the first is `start`, each next one `step`
// above the highest number already allocated on that sequence's grid.
struct SerialSequence {
    uint64_t start = 1;
    uint64_t step = 1;
};

// Who takes a number, kept with it so a spent number can be traced to the
// station and box that took it.
struct SerialClaim {
    std::string station;
    std::string boxSerial;
};

// What a query asks for; empty fields match everything.
struct TraceFilter {
    // Records at or after this time; any leading part of the TraceRecord::time
    // form ("2026-12-18", "2026-12-18T05:00"); see NormalizeTraceTime.
    std::string since;
    std::string boxSerial;
    std::optional<uint64_t> serialNumber;
};
