/*
 * Opens SQLite files that were made with plain SQL instead of by the store, and checks what
 * opening does with them. A database with the first schema must be brought up to the current one
 * with its rows kept, take new numbers and records, and open a second time without change.
 * Databases with a newer, foreign or incomplete schema must be refused with a fitting reason. The
 * helpers talk to SQLite directly, so the starting state and the migrated schema are seen
 * independently of the store.
 */
#include "TraceFixtures.h"
#include "TraceSchema.h"

#include <sqlite3.h>

namespace {

// The first schema as the first build that kept a log wrote it, word for word,
// with a few rows: a failed program with its image, and two numbers, one
// spent on a failed chip and one whose process never told its result.
const char* const kVersionOneDatabase = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (1);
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
INSERT INTO trace_records VALUES (1, '2025-03-01T08:00:00.000Z', 'old-line', 'BOX-OLD', 'V1.00',
  'A1B2C3', 'VK32F030', 'old.pcf', 'program', 0, 'Flash: Failed to Program.', 2.5, 7);
INSERT INTO trace_images VALUES (1, 0, 'Flash', 'old.hex', 'abc123');
INSERT INTO serial_numbers VALUES (7, '2025-03-01T07:59:59.000Z', 'old-line', 0, 'Flash: Failed to Program.');
INSERT INTO serial_numbers VALUES (8, '2025-03-01T08:01:00.000Z', 'old-line', NULL, '');
)sql";

// The path must name a database without these tables yet, as the scripts use a plain CREATE TABLE.
// A failed ASSERT leaves just this helper, not the calling test, which then goes on with the file
// as it is.
void WriteDatabase(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // SQLite leaves the message null on success, hence the check before it is streamed;
    // sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Returns the first column of the first row, or -1 when opening, preparing or stepping fails. No
// count or version expected here is negative, so a failure shows as a mismatch.
int64_t ReadNumber(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    int64_t value = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        // Finalizing a null statement and closing after a failed open are both allowed, so one
        // path of cleanup serves success and failure.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

} // namespace

TEST(SchemaMigration, AVersionOneDatabaseOpensWithItsRowsAndTheNewIndexes)
{
    ScratchFolder folder;
    const std::string path = TraceDbPath(folder);
    WriteDatabase(path, kVersionOneDatabase);

    // Opening is what migrates the file. The checks after it read through a connection of their
    // own, so they see what has been committed and not just what the store believes.
    std::unique_ptr<TraceStore> store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(ReadNumber(path, "SELECT version FROM schema_version"), TraceSchema::kCurrentVersion);
    EXPECT_EQ(ReadNumber(path,
                         "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                         "('trace_records_box', 'trace_records_time', 'serial_numbers_box')"),
              3);

    std::string error;
    std::vector<TraceRecord> records;
    ASSERT_TRUE(store->Query(TraceFilter{"", "BOX-OLD", std::nullopt}, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].serialNumber, 7u);
    EXPECT_EQ(records[0].images, (std::vector<TraceImage>{{"Flash", "old.hex", "abc123"}}));

    std::vector<SerialEntry> serials;
    ASSERT_TRUE(store->QuerySerials(TraceFilter{}, serials, error)) << error;
    ASSERT_EQ(serials.size(), 2u);
    // An ok of 0 in the old table is read as Failed (number 7), and NULL as Allocated (number 8).
    EXPECT_EQ(serials[0].state, SerialState::Failed);
    EXPECT_EQ(serials[1].state, SerialState::Allocated);
    EXPECT_EQ(serials[1].boxSerial, ""); // the first schema did not keep it

    // The migrated store goes on where the old one stopped.
    uint64_t number = 0;
    ASSERT_TRUE(store->AllocateSerial(SerialSequence{1, 1}, SerialClaim{"new-line", "BOX-NEW"},
                                      number, error))
        << error;
    // The highest old number is 8, so start 1 and step 1 lead to 9. Number 8 has no result but
    // still counts as spent and is not handed out again.
    EXPECT_EQ(number, 9u);
    ASSERT_TRUE(store->Append(MakeRecord("2026-12-18T05:00:00.000Z", "BOX-NEW", number), error))
        << error;
    // The store is released first, so the next opening starts from the file alone.
    store.reset();
    // Opening it again changes nothing.
    store = OpenOrFail(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Query(TraceFilter{}, records, error)) << error;
    // One old record and the one appended above; a migration that ran again and copied or dropped
    // rows would change the count.
    EXPECT_EQ(records.size(), 2u);
}

TEST(SchemaMigration, RefusesDatabasesItCannotUnderstand)
{
    struct Case {
        const char* what;
        std::string sql;
        const char* reason;
    };
    // A version table without a row tells no version, so it gets the same reason as foreign tables
    // instead of being taken for a new, empty log.
    const Case cases[] = {
        {"written by a newer build",
         "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version "
         "VALUES (99);",
         "newer version of this program (schema 99"},
        {"another program's database", "CREATE TABLE photos (id INTEGER);",
         "holds tables of something else"},
        {"a version table without its row",
         "CREATE TABLE schema_version (version INTEGER NOT NULL);",
         "holds tables of something else"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new folder for each case: two of the scripts create schema_version, and the second
        // would fail on a file left by the first.
        ScratchFolder folder;
        const std::string path = TraceDbPath(folder);
        WriteDatabase(path, test.sql);
        std::string error;
        EXPECT_FALSE(OpenTraceStore(path, error));
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    }
}
