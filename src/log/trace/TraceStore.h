#pragma once

#include "TraceRecord.h"

#include <memory>
#include <string>
#include <vector>

// The traceability log: every operation of every box, and the serial numbers
// handed out to chips. Each call is one transaction of its own; several
// processes (one per box) may use the same store at once. Calls return false
// with a reason in `error` and change nothing when they fail.
//
// One store object is used by one thread at a time.
class TraceStore {
public:
    virtual ~TraceStore() = default;

    // Where the store is, as given to OpenTraceStore.
    virtual std::string Location() const = 0;

    // Appends one record (its `id` is ignored).
    virtual bool Append(const TraceRecord& record, std::string& error) = 0;

    // Hands out the next number of `sequence` and records it as allocated in
    // the same transaction, so it is never handed out again, whatever happens
    // to the caller afterwards.
    virtual bool AllocateSerial(const SerialSequence& sequence, const SerialClaim& claim,
                                uint64_t& number, std::string& error) = 0;

    // Records how the chip that got `number` went. A number is finished once;
    // an unknown or already finished number is an error.
    virtual bool FinishSerial(uint64_t number, bool ok, const std::string& message,
                              std::string& error) = 0;

    // Records matching `filter`, oldest first.
    virtual bool Query(const TraceFilter& filter, std::vector<TraceRecord>& records,
                       std::string& error) = 0;

    // Serial numbers matching `filter` (since: allocated at or after; box: the
    // box that took it; serial: that number), lowest first.
    virtual bool QuerySerials(const TraceFilter& filter, std::vector<SerialEntry>& serials,
                              std::string& error) = 0;
};

// Opens (creating it and its folder when needed) the store at `location`:
// a file path for a local database, or a PostgreSQL server that a line
// shares ("postgresql://..." or "postgres://...", see PostgresTraceStore.h).
// Null with `error` set when it cannot be opened.
std::unique_ptr<TraceStore> OpenTraceStore(const std::string& location, std::string& error);
