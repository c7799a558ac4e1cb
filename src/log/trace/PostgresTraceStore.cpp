/*
 * Keeps trace records and serial numbers on a PostgreSQL server through one connection, which Open
 * makes and migrates before a store exists. Append and AllocateSerial ask the connection whether
 * it is ready, then run BEGIN, their inserts and COMMIT, and go through RollBack when something
 * fails after BEGIN. AllocateSerial adds a row that has no result yet, and FinishSerial later
 * fills in that row, once.
 */
#include "PostgresTraceStore.h"

#include "PgConnection.h"
#include "PostgresLocation.h"
#include "PostgresTraceSchema.h"
#include "SerialGrid.h"
#include "TraceTime.h"

#include <string>
#include <utility>

namespace {

// RETURNING id hands back the new row's key, which the image rows of the same record need.
const char* const kInsertRecord =
    "INSERT INTO trace_records (time, station, box_serial, firmware_version, "
    "target_id, device, job_file, operation, ok, message, duration_seconds, "
    "serial_number) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id";
const char* const kInsertImage = "INSERT INTO trace_images (record_id, position, memory, file, "
                                 "sha256) VALUES ($1, $2, $3, $4, $5)";
// Allocators take turns on this lock, which readers and record writers never
// wait for; the highest number is read only once it is held.
const char* const kLockSerials = "LOCK TABLE serial_numbers IN SHARE ROW EXCLUSIVE MODE";
// MAX answers with one row even when nothing matches, and that row then holds NULL. Numbers below
// the start are left out, so they have no say in what comes next.
const char* const kHighestSerial = "SELECT MAX(number) FROM serial_numbers WHERE number >= $1";
// Sets no ok value: kFinishSerial finds an unfinished number by its ok being NULL.
const char* const kInsertSerial = "INSERT INTO serial_numbers (number, allocated_at, station, "
                                  "box_serial) VALUES ($1, $2, $3, $4)";
// The test for NULL lets a result be written once; a second attempt changes no row.
const char* const kFinishSerial =
    "UPDATE serial_numbers SET ok = $2, message = $3, finished_at = $4 "
    "WHERE number = $1 AND ok IS NULL";
// Only whether a row comes back matters; the value of ok is not looked at.
const char* const kSerialExists = "SELECT ok FROM serial_numbers WHERE number = $1";

// A missing number goes as a default PgParam and not as 0, because 0 can be a real serial number:
// a sequence may start there.
PgParam SerialParam(const std::optional<uint64_t>& serial)
{
    return serial ? PgParam(PgNumber(static_cast<int64_t>(*serial))) : PgParam();
}

} // namespace

std::unique_ptr<PostgresTraceStore> PostgresTraceStore::Open(const std::string& location,
                                                             std::string& error)
{
    // Both the later error text and the store itself use this form; the full location goes to
    // Connect alone.
    const std::string shown = RedactPostgresLocation(location);
    std::unique_ptr<PgConnection> connection = PgConnection::Connect(location, error);
    if (!connection) {
        error = "Traceability database: " + error;
        return nullptr;
    }
    if (!PostgresTraceSchema::Migrate(*connection, error)) {
        error = "Traceability database " + shown + ": " + error;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PostgresTraceStore>(
        new PostgresTraceStore(shown, std::move(connection)));
}

PostgresTraceStore::PostgresTraceStore(std::string shownLocation,
                                       std::unique_ptr<PgConnection> connection)
    : m_shownLocation(std::move(shownLocation)), m_connection(std::move(connection))
{
}

// Defined here because unique_ptr needs the complete PgConnection to delete it, and the header
// only declares that class.
PostgresTraceStore::~PostgresTraceStore() = default;

std::string PostgresTraceStore::Location() const
{
    return m_shownLocation;
}

bool PostgresTraceStore::Append(const TraceRecord& record, std::string& error)
{
    // Checked before BEGIN, so there is nothing to undo. One above the limit, 2^63, would turn
    // negative in SerialParam's cast.
    if (record.serialNumber && *record.serialNumber > kLargestSerial) {
        error = "serial number " + std::to_string(*record.serialNumber) + " is too large to keep";
        return false;
    }
    if (!m_connection->Ready(error) || !m_connection->RunScript("BEGIN", error)) {
        return false;
    }
    // InsertRecord has already set the reason, and RollBack is not given the error string.
    if (!InsertRecord(record, error)) {
        return m_connection->RollBack();
    }
    return m_connection->RunScript("COMMIT", error) || m_connection->RollBack();
}

// Needs a transaction opened by the caller, who also ends it; on false, some of the rows may
// already be inserted in it.
bool PostgresTraceStore::InsertRecord(const TraceRecord& record, std::string& error)
{
    PgResult inserted;
    // The values stand in the order of $1 to $12 in kInsertRecord. A record without a time gets
    // the current one.
    if (!m_connection->Run(kInsertRecord,
                           {record.time.empty() ? TraceTimeNow() : record.time, record.station,
                            record.boxSerial, record.firmwareVersion, record.targetId,
                            record.device, record.jobFile, record.operation,
                            std::string(record.ok ? "1" : "0"), record.message,
                            PgNumber(record.durationSeconds), SerialParam(record.serialNumber)},
                           inserted, error)) {
        return false;
    }
    // Stays text because it is only sent back as a parameter.
    const std::string recordId = inserted.Text(0, 0);
    // Keeps the order of the images: three of them get the positions 0, 1 and 2.
    int64_t position = 0;
    for (const TraceImage& image : record.images) {
        PgResult ignored;
        if (!m_connection->Run(
                kInsertImage,
                {recordId, PgNumber(position++), image.memory, image.file, image.sha256}, ignored,
                error)) {
            return false;
        }
    }
    return true;
}

bool PostgresTraceStore::AllocateSerial(const SerialSequence& sequence, const SerialClaim& claim,
                                        uint64_t& number, std::string& error)
{
    // Comes first because the grid arithmetic divides by the step and subtracts the start from the
    // largest serial.
    if (!CheckSerialSequence(sequence, error)) {
        return false;
    }
    if (!m_connection->Ready(error) || !m_connection->RunScript("BEGIN", error)) {
        return false;
    }
    uint64_t next = 0;
    if (!TakeNextSerial(sequence, claim, next, error) ||
        !m_connection->RunScript("COMMIT", error)) {
        return m_connection->RollBack();
    }
    // Only a committed number is handed out: a lost answer to COMMIT is a
    // failure, and the number, if the server kept it, stays spent.
    number = next;
    return true;
}

// Runs inside AllocateSerial's transaction. With start 100, step 10 and 120 as the highest number,
// it inserts 130 and returns it, still uncommitted.
bool PostgresTraceStore::TakeNextSerial(const SerialSequence& sequence, const SerialClaim& claim,
                                        uint64_t& number, std::string& error)
{
    PgResult highest;
    // PostgreSQL holds the lock until the transaction ends, so the next allocator reads the
    // highest number only after this one's insert is committed or undone.
    if (!m_connection->RunScript(kLockSerials, error) ||
        !m_connection->Run(kHighestSerial, {PgNumber(static_cast<int64_t>(sequence.start))},
                           highest, error)) {
        return false;
    }
    const bool anyAllocated = highest.Rows() == 1 && !highest.IsNull(0, 0);
    // The 0 only fills the argument; NextSerialOnGrid does not read it when nothing is allocated.
    const uint64_t highestNumber = anyAllocated ? static_cast<uint64_t>(highest.Int(0, 0)) : 0;
    if (!NextSerialOnGrid(sequence, anyAllocated, highestNumber, number, error)) {
        return false;
    }
    PgResult ignored;
    return m_connection->Run(
        kInsertSerial,
        {PgNumber(static_cast<int64_t>(number)), TraceTimeNow(), claim.station, claim.boxSerial},
        ignored, error);
}

bool PostgresTraceStore::FinishSerial(uint64_t number, bool ok, const std::string& message,
                                      std::string& error)
{
    // AllocateSerial gives out nothing above this limit, so the answer is known without asking the
    // server.
    if (number > kLargestSerial) {
        error = "no serial number " + std::to_string(number) + " was allocated";
        return false;
    }
    if (!m_connection->Ready(error)) {
        return false;
    }
    const std::string key = PgNumber(static_cast<int64_t>(number));
    PgResult finished;
    // A single statement outside BEGIN is its own transaction, so no COMMIT follows.
    if (!m_connection->Run(kFinishSerial,
                           {key, std::string(ok ? "1" : "0"), message, TraceTimeNow()}, finished,
                           error)) {
        return false;
    }
    if (finished.ChangedRows() == 1) {
        return true;
    }
    // No row changed, either because the number has its result or because it does not exist; this
    // lookup only picks the message, and the call fails both ways.
    PgResult exists;
    if (!m_connection->Run(kSerialExists, {key}, exists, error)) {
        return false;
    }
    error = exists.Rows() > 0
                ? "serial number " + std::to_string(number) + " already has its result"
                : "no serial number " + std::to_string(number) + " was allocated";
    return false;
}
