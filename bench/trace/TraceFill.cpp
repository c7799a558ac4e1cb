// Writes a traceability log of COUNT records for the query benchmark, as a
// line would have left it: eight boxes taking turns, one record a second,
// serial numbers 1..COUNT, each with its image digest.
//
//   trace_fill DB COUNT

#include "SqliteTraceStore.h"
#include "TraceTime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace_fill DB COUNT\n");
        return 2;
    }
    const uint64_t count = std::strtoull(argv[2], nullptr, 10);
    std::string error;
    std::unique_ptr<SqliteTraceStore> store = SqliteTraceStore::Open(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto start = std::chrono::system_clock::now() - std::chrono::seconds(count);
    // In batches, each one transaction, so memory stays small.
    constexpr uint64_t kBatch = 50000;
    std::vector<TraceRecord> batch;
    for (uint64_t serial = 1; serial <= count; ++serial) {
        TraceRecord record;
        record.time = TraceTimeText(start + std::chrono::seconds(serial));
        record.station = "line-1";
        record.boxSerial = "BOX-" + std::to_string(serial % 8);
        record.firmwareVersion = "1.0.0.3";
        record.targetId = "QZ8N16";
        record.device = "QZ8N16";
        record.jobFile = "board.pcf";
        record.images = {{"Flash", "firmware-v7.hex", std::string(64, 'c')}};
        record.operation = "program";
        record.ok = serial % 100 != 0;
        record.message =
            record.ok ? "Flash: Successful to program.\n" : "Flash: Failed to program.\n";
        record.durationSeconds = 12.5;
        record.serialNumber = serial;
        batch.push_back(std::move(record));
        if (batch.size() == kBatch || serial == count) {
            if (!store->AppendAll(batch, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            batch.clear();
        }
    }
    return 0;
}
