/*
 * Keeps trace records and serial numbers in a local SQLite file that several processes may share.
 * Open creates the folder and file, sets the connection up, migrates the schema and prepares the
 * statements that the other methods reuse. Append and AllocateSerial write between an immediate
 * BEGIN and COMMIT and leave through RollBack on failure, while FinishSerial relies on its single
 * UPDATE being its own transaction.
 */
#include "SqliteTraceStore.h"

#include "SerialGrid.h"
#include "SqliteStatement.h"
#include "TraceSchema.h"
#include "TraceTime.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

namespace {

// Long enough for the other boxes' processes to finish a record or an
// allocation, which take milliseconds.
constexpr int kBusyTimeoutMs = 30000;

// Turning a new file into a write-ahead log needs the file to itself, and
// SQLite answers "locked" at once instead of waiting through the busy handler:
// the boxes' processes of a first run, opening the new log together, would
// fail all but one. They wait here instead, as long as for any other lock.
bool UseWriteAheadLog(sqlite3* db, std::string& error)
{
    // A steady clock keeps the wait the same length when the system time is changed.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int result = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            return true;
        // The low byte of an extended result code is the primary one: 517 (SQLITE_BUSY_SNAPSHOT) &
        // 0xFF is 5, SQLITE_BUSY. Other errors end the wait at once.
        if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            error = SqliteError(db);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The numbers after ? are the indexes that InsertRecord binds, so the two must change together.
const char* const kInsertRecord =
    "INSERT INTO trace_records (time, station, box_serial, firmware_version, "
    "target_id, device, job_file, operation, ok, message, duration_seconds, "
    "serial_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
const char* const kInsertImage = "INSERT INTO trace_images (record_id, position, memory, file, "
                                 "sha256) VALUES (?1, ?2, ?3, ?4, ?5)";
// Gives one row in any case, holding NULL when no number at or above the start exists.
const char* const kHighestSerial = "SELECT MAX(number) FROM serial_numbers WHERE number >= ?1";
const char* const kInsertSerial = "INSERT INTO serial_numbers (number, allocated_at, station, "
                                  "box_serial) VALUES (?1, ?2, ?3, ?4)";
// A number that has its result no longer matches, so the first result stays.
const char* const kFinishSerial =
    "UPDATE serial_numbers SET ok = ?2, message = ?3, finished_at = ?4 "
    "WHERE number = ?1 AND ok IS NULL";
const char* const kSerialExists = "SELECT ok FROM serial_numbers WHERE number = ?1";

// A bare file name has no parent path and needs no folder. A folder that already exists is no
// error either.
bool CreateParentFolder(const std::string& path, std::string& error)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) {
        return true;
    }
    std::error_code failure;
    std::filesystem::create_directories(parent, failure);
    if (failure) {
        error = "cannot create the folder " + parent.string() + ": " + failure.message();
        return false;
    }
    return true;
}

} // namespace

// The statements the store runs again and again, prepared once in Open. They belong to one
// connection and must be finalized before it is closed.
class SqliteTraceStore::Statements {
public:
    SqliteStatement insertRecord;
    SqliteStatement insertImage;
    SqliteStatement highestSerial;
    SqliteStatement insertSerial;
    SqliteStatement finishSerial;
    SqliteStatement serialExists;
    // Runs BEGIN IMMEDIATE, which takes the write lock at once; a plain BEGIN would take it only
    // at the first write, after AllocateSerial has read the highest number.
    SqliteStatement begin;
    SqliteStatement commit;
    SqliteStatement rollback;

    // Stops at the first statement that fails. SQLite looks up tables and columns while preparing,
    // so the schema has to be in place.
    bool Prepare(sqlite3* db, std::string& error)
    {
        return insertRecord.Prepare(db, kInsertRecord, error) &&
               insertImage.Prepare(db, kInsertImage, error) &&
               highestSerial.Prepare(db, kHighestSerial, error) &&
               insertSerial.Prepare(db, kInsertSerial, error) &&
               finishSerial.Prepare(db, kFinishSerial, error) &&
               serialExists.Prepare(db, kSerialExists, error) &&
               begin.Prepare(db, "BEGIN IMMEDIATE", error) && commit.Prepare(db, "COMMIT", error) &&
               rollback.Prepare(db, "ROLLBACK", error);
    }
};

std::unique_ptr<SqliteTraceStore> SqliteTraceStore::Open(const std::string& path,
                                                         std::string& error)
{
    const std::string where = "Traceability database " + path + ": ";
    if (!CreateParentFolder(path, error)) {
        error = where + error;
        return nullptr;
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own mutex, so two threads must not use one
    // store at the same time.
    const int opened =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The store takes the handle before the result is checked, because SQLite usually returns one
    // even when opening fails, and it still has to be closed. It also stays open for the error
    // text below.
    std::unique_ptr<SqliteTraceStore> store(new SqliteTraceStore(path, db));
    if (opened != SQLITE_OK) {
        error = where + SqliteError(db);
        return nullptr;
    }
    // Set before the first statement, so that the setup below also waits for locks held by other
    // processes.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Full synchronous commits: a number handed out must still be spent after
    // a power cut, and one sync per operation is nothing beside USB time.
    if (!UseWriteAheadLog(db, error) || !SqliteExecute(db, "PRAGMA synchronous = FULL;", error) ||
        !TraceSchema::Migrate(db, error) || !store->m_statements->Prepare(db, error)) {
        error = where + error;
        return nullptr;
    }
    return store;
}

SqliteTraceStore::SqliteTraceStore(std::string path, sqlite3* db)
    : m_path(std::move(path)), m_db(db), m_statements(std::make_unique<Statements>())
{
}

SqliteTraceStore::~SqliteTraceStore()
{
    m_statements.reset(); // statements go before their connection
    // Does nothing for a null handle, which is what a failed open leaves when memory ran out.
    sqlite3_close_v2(m_db);
}

std::string SqliteTraceStore::Location() const
{
    return m_path;
}

bool SqliteTraceStore::Append(const TraceRecord& record, std::string& error)
{
    return AppendAll({record}, error);
}

// Stores all the records or none of them, in one transaction and so with one commit.
bool SqliteTraceStore::AppendAll(const std::vector<TraceRecord>& records, std::string& error)
{
    // Every record is checked before the transaction begins, so one bad number refuses the whole
    // list with nothing written.
    for (const TraceRecord& record : records) {
        if (record.serialNumber && *record.serialNumber > kLargestSerial) {
            error =
                "serial number " + std::to_string(*record.serialNumber) + " is too large to keep";
            return false;
        }
    }
    if (!m_statements->begin.Run(error)) {
        return false;
    }
    for (const TraceRecord& record : records) {
        if (!InsertRecord(record, error)) {
            return RollBack();
        }
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, so it is
    // rolled back too.
    return m_statements->commit.Run(error) || RollBack();
}

// Works only inside the caller's transaction: if an image fails, the record row is already
// inserted and the caller's rollback has to remove it.
bool SqliteTraceStore::InsertRecord(const TraceRecord& record, std::string& error)
{
    SqliteStatement& insert = m_statements->insertRecord;
    insert.BindText(1, record.time.empty() ? TraceTimeNow() : record.time);
    insert.BindText(2, record.station);
    insert.BindText(3, record.boxSerial);
    insert.BindText(4, record.firmwareVersion);
    insert.BindText(5, record.targetId);
    insert.BindText(6, record.device);
    insert.BindText(7, record.jobFile);
    insert.BindText(8, record.operation);
    insert.BindInt(9, record.ok ? 1 : 0);
    insert.BindText(10, record.message);
    insert.BindDouble(11, record.durationSeconds);
    if (record.serialNumber) {
        insert.BindInt(12, static_cast<int64_t>(*record.serialNumber));
    } else {
        insert.BindNull(12);
    }
    if (!insert.Run(error)) {
        return false;
    }
    // Read before any image is inserted, because each insert into an ordinary table changes the
    // last row id.
    const int64_t recordId = sqlite3_last_insert_rowid(m_db);
    int position = 0;
    for (const TraceImage& image : record.images) {
        SqliteStatement& insertImage = m_statements->insertImage;
        insertImage.BindInt(1, recordId);
        // Positions count from 0 in the order of the record's list.
        insertImage.BindInt(2, position++);
        insertImage.BindText(3, image.memory);
        insertImage.BindText(4, image.file);
        insertImage.BindText(5, image.sha256);
        if (!insertImage.Run(error)) {
            return false;
        }
    }
    return true;
}

// Returns false so that a failing caller can end with it. The rollback's own error is dropped,
// which keeps the first reason in the caller's error; SQLite may also have rolled back already,
// and ROLLBACK then fails.
bool SqliteTraceStore::RollBack()
{
    std::string ignored;
    m_statements->rollback.Run(ignored);
    return false;
}

bool SqliteTraceStore::AllocateSerial(const SerialSequence& sequence, const SerialClaim& claim,
                                      uint64_t& number, std::string& error)
{
    // Rules out a step of 0, by which NextSerialOnGrid would divide.
    if (!CheckSerialSequence(sequence, error)) {
        return false;
    }
    // The write lock is taken before the highest number is read, so two
    // processes can never both see the same highest number.
    if (!m_statements->begin.Run(error)) {
        return false;
    }
    SqliteStatement& highest = m_statements->highestSerial;
    highest.BindInt(1, static_cast<int64_t>(sequence.start));
    bool hasRow = false;
    if (!highest.Step(hasRow, error)) {
        highest.Reset();
        return RollBack();
    }
    // The row is there even with no numbers, so NULL is what tells an unused sequence: with start
    // 500 and only 120 stored, the result is NULL and 500 comes next.
    const bool anyAllocated = hasRow && !highest.IsNull(0);
    const uint64_t highestNumber = anyAllocated ? static_cast<uint64_t>(highest.Int(0)) : 0;
    // The values are copied out by now; resetting ends the read before the insert and the commit.
    highest.Reset();
    uint64_t next = 0;
    if (!NextSerialOnGrid(sequence, anyAllocated, highestNumber, next, error)) {
        return RollBack();
    }
    SqliteStatement& insert = m_statements->insertSerial;
    insert.BindInt(1, static_cast<int64_t>(next));
    insert.BindText(2, TraceTimeNow());
    insert.BindText(3, claim.station);
    insert.BindText(4, claim.boxSerial);
    if (!insert.Run(error) || !m_statements->commit.Run(error)) {
        return RollBack();
    }
    // Set only after the commit, so a failed call leaves the caller's number as it was.
    number = next;
    return true;
}

bool SqliteTraceStore::FinishSerial(uint64_t number, bool ok, const std::string& message,
                                    std::string& error)
{
    // No allocated number is above this limit, and the cast below would make such a number
    // negative.
    if (number > kLargestSerial) {
        error = "no serial number " + std::to_string(number) + " was allocated";
        return false;
    }
    SqliteStatement& finish = m_statements->finishSerial;
    finish.BindInt(1, static_cast<int64_t>(number));
    finish.BindInt(2, ok ? 1 : 0);
    finish.BindText(3, message);
    finish.BindText(4, TraceTimeNow());
    if (!finish.Run(error)) {
        return false;
    }
    // Counts the rows of the latest finished write on this connection, so it must be read before
    // another one runs. It is 0 when the number is unknown or already has its result.
    if (sqlite3_changes(m_db) == 1) {
        return true;
    }
    SqliteStatement& exists = m_statements->serialExists;
    exists.BindInt(1, static_cast<int64_t>(number));
    bool hasRow = false;
    const bool read = exists.Step(hasRow, error);
    // Reset on success and failure alike, so that no open read stays behind; read and hasRow
    // already hold what is needed.
    exists.Reset();
    if (!read) {
        return false;
    }
    // Both cases are failures; the row only decides which reason is given.
    error = hasRow ? "serial number " + std::to_string(number) + " already has its result"
                   : "no serial number " + std::to_string(number) + " was allocated";
    return false;
}
