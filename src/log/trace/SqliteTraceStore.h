#pragma once

#include "TraceStore.h"

#include <memory>
#include <string>

struct sqlite3;

// The traceability log in a local SQLite file: WAL, so readers never wait for
// a writer; a busy timeout, so the processes of several boxes take turns on
// one file; full synchronous commits, so an allocated serial number survives a
// power cut as well as a killed process. The schema carries its version
// (see TraceSchema.h) and is brought up to date on open.
class SqliteTraceStore : public TraceStore {
public:
    // Null with `error` set when the file cannot be opened or migrated, or was
    // written by a newer build.
    static std::unique_ptr<SqliteTraceStore> Open(const std::string& path, std::string& error);
    ~SqliteTraceStore() override;

    SqliteTraceStore(const SqliteTraceStore&) = delete;
    SqliteTraceStore& operator=(const SqliteTraceStore&) = delete;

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

    // Appends many records in one transaction (bulk loads and benchmarks).
    bool AppendAll(const std::vector<TraceRecord>& records, std::string& error);

private:
    class Statements;
    SqliteTraceStore(std::string path, sqlite3* db);
    bool InsertRecord(const TraceRecord& record, std::string& error);
    // Ends the open transaction unchanged; false, for the caller to return.
    bool RollBack();

    std::string m_path;
    sqlite3* m_db;
    std::unique_ptr<Statements> m_statements;
};
