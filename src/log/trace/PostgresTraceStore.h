#pragma once

#include "TraceStore.h"

#include <memory>
#include <string>

class PgConnection;

// The traceability log on a PostgreSQL server that the stations of a line
// share: the same tables as the local file (TraceSchemaSteps.h), one
// transaction per call, committed before the call returns true, so a record
// or a number a station was told about is on the server whatever happens to
// the station afterwards. Serial numbers are handed out under a lock of the
// numbers' table, so two stations never take the same one.
//
// A server that goes away makes the next call fail with a message saying so;
// the call after that tries to reach it again.
class PostgresTraceStore : public TraceStore {
public:
    // Null with `error` set (its password hidden) when the server cannot be
    // reached, refuses the login, or holds a newer or a foreign schema.
    static std::unique_ptr<PostgresTraceStore> Open(const std::string& location,
                                                    std::string& error);
    ~PostgresTraceStore() override;

    PostgresTraceStore(const PostgresTraceStore&) = delete;
    PostgresTraceStore& operator=(const PostgresTraceStore&) = delete;

    // The location with its password hidden.
    std::string Location() const override;
    bool Append(const TraceRecord& record, std::string& error) override;
    bool AllocateSerial(const SerialSequence& sequence, const SerialClaim& claim, uint64_t& number,
                        std::string& error) override;
    bool FinishSerial(uint64_t number, bool ok, const std::string& message,
                      std::string& error) override;
    bool Query(const TraceFilter& filter, std::vector<TraceRecord>& records,
               std::string& error) override;
    bool QuerySerials(const TraceFilter& filter, std::vector<SerialEntry>& serials,
                      std::string& error) override;

private:
    PostgresTraceStore(std::string shownLocation, std::unique_ptr<PgConnection> connection);
    bool InsertRecord(const TraceRecord& record, std::string& error);
    bool TakeNextSerial(const SerialSequence& sequence, const SerialClaim& claim, uint64_t& number,
                        std::string& error);

    std::string m_shownLocation;
    std::unique_ptr<PgConnection> m_connection;
};
