#include "TraceSchema.h"

#include "SqliteStatement.h"

#include <sqlite3.h>

#include <string>

namespace {

// Each step in SQL that a server database takes as well. Steps are never
// edited once released: a change is a new step.
const char* const kSteps[] = {
    // 1: the records, the images each sent, the serial numbers.
    R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (0);
CREATE TABLE trace_records (
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  station TEXT NOT NULL,
  box_serial TEXT NOT NULL,
  firmware_version TEXT NOT NULL,
  target_id TEXT NOT NULL,
  device TEXT NOT NULL,
  job_file TEXT NOT NULL,
  operation TEXT NOT NULL,
  ok INTEGER NOT NULL,
  message TEXT NOT NULL,
  duration_seconds REAL NOT NULL,
  serial_number INTEGER
);
CREATE TABLE trace_images (
  record_id INTEGER NOT NULL REFERENCES trace_records (id),
  position INTEGER NOT NULL,
  memory TEXT NOT NULL,
  file TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  PRIMARY KEY (record_id, position)
);
CREATE TABLE serial_numbers (
  number INTEGER PRIMARY KEY,
  allocated_at TEXT NOT NULL,
  station TEXT NOT NULL,
  ok INTEGER,
  message TEXT NOT NULL DEFAULT ''
);
CREATE INDEX trace_records_serial ON trace_records (serial_number);
)sql",
    // 2: which box took a number and when it was finished; records found by
    // box and by time without a scan.
    R"sql(
ALTER TABLE serial_numbers ADD COLUMN box_serial TEXT NOT NULL DEFAULT '';
ALTER TABLE serial_numbers ADD COLUMN finished_at TEXT NOT NULL DEFAULT '';
CREATE INDEX trace_records_box ON trace_records (box_serial, time);
CREATE INDEX trace_records_time ON trace_records (time);
CREATE INDEX serial_numbers_box ON serial_numbers (box_serial);
CREATE INDEX serial_numbers_allocated ON serial_numbers (allocated_at);
)sql",
};

static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == TraceSchema::kCurrentVersion,
              "one schema step per version");

bool QueryInt(sqlite3* db, const char* sql, int64_t& value, bool& hasRow, std::string& error)
{
    SqliteStatement statement;
    if (!statement.Prepare(db, sql, error) || !statement.Step(hasRow, error)) {
        return false;
    }
    value = hasRow ? statement.Int(0) : 0;
    return true;
}

bool ApplySteps(sqlite3* db, int from, std::string& error)
{
    for (int step = from + 1; step <= TraceSchema::kCurrentVersion; ++step) {
        if (!SqliteExecute(db, kSteps[step - 1], error)) {
            error = "schema step " + std::to_string(step) + ": " + error;
            return false;
        }
    }
    return SqliteExecute(
        db,
        "UPDATE schema_version SET version = " + std::to_string(TraceSchema::kCurrentVersion) + ";",
        error);
}

} // namespace

namespace TraceSchema {

bool ReadVersion(sqlite3* db, int& version, std::string& error)
{
    bool hasRow = false;
    int64_t value = 0;
    if (!QueryInt(
            db,
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'",
            value, hasRow, error)) {
        return false;
    }
    if (value == 0) {
        if (!QueryInt(db, "SELECT COUNT(*) FROM sqlite_master", value, hasRow, error)) {
            return false;
        }
        version = value == 0 ? 0 : -1;
        return true;
    }
    if (!QueryInt(db, "SELECT version FROM schema_version", value, hasRow, error)) {
        return false;
    }
    if (!hasRow) {
        version = -1;
        return true;
    }
    version = static_cast<int>(value);
    return true;
}

bool Migrate(sqlite3* db, std::string& error)
{
    int version = 0;
    if (!ReadVersion(db, version, error)) {
        return false;
    }
    if (version == kCurrentVersion) {
        return true; // the usual case; a read-only copy opens too
    }
    // Another process may be migrating the same file: take the write lock,
    // then look again.
    if (!SqliteExecute(db, "BEGIN IMMEDIATE", error)) {
        return false;
    }
    bool done = ReadVersion(db, version, error);
    if (done && version < 0) {
        error = "the file holds tables of something else, not a traceability log";
        done = false;
    } else if (done && version > kCurrentVersion) {
        error = "written by a newer version of this program (schema " + std::to_string(version) +
                "; this one knows up to " + std::to_string(kCurrentVersion) + ")";
        done = false;
    } else if (done && version < kCurrentVersion) {
        done = ApplySteps(db, version, error);
    }
    std::string ignored;
    if (!done) {
        SqliteExecute(db, "ROLLBACK", ignored);
        return false;
    }
    return SqliteExecute(db, "COMMIT", error);
}

} // namespace TraceSchema
