/*
 * Brings a SQLite file's tables up to kCurrentVersion. Migrate first reads the version without a
 * write lock and returns if it is current; otherwise it locks, reads again and either refuses the
 * file or has ApplySteps run the outstanding steps. The steps and the new version number share one
 * transaction, so they land together or not at all.
 */
#include "TraceSchema.h"

#include "SqliteStatement.h"
#include "TraceSchemaSteps.h"

#include <sqlite3.h>

#include <string>

namespace {

bool QueryInt(sqlite3* db, const char* sql, int64_t& value, bool& hasRow, std::string& error)
{
    SqliteStatement statement;
    if (!statement.Prepare(db, sql, error) || !statement.Step(hasRow, error)) {
        return false;
    }
    // No row gives 0 as well, so a caller to whom the difference matters must look at hasRow.
    value = hasRow ? statement.Int(0) : 0;
    return true;
}

bool ApplySteps(sqlite3* db, int from, std::string& error)
{
    // A file at version 0 gets steps 1 and 2, one at version 1 only step 2.
    for (int step = from + 1; step <= TraceSchema::kCurrentVersion; ++step) {
        if (!SqliteExecute(db, TraceSchema::StepSql(step, TraceDialect::Sqlite), error)) {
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
        // Without a version table, an empty sqlite_master means a fresh file that may be filled;
        // anything in it means foreign content.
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
    // If another process finished the migration meanwhile, the version is now current, no branch
    // below applies and an empty transaction is committed.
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
    // The rollback's own message goes here, so that error keeps the first reason.
    std::string ignored;
    if (!done) {
        SqliteExecute(db, "ROLLBACK", ignored);
        return false;
    }
    return SqliteExecute(db, "COMMIT", error);
}

} // namespace TraceSchema
