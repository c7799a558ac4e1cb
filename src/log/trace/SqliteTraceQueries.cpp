/*
 * Reads records and serial numbers back from the SQLite log. Both queries turn the filter into a
 * WHERE clause with placeholders, let TraceQueries build the whole SQL around it, bind the values
 * in the same order and step through the rows. The statement is prepared anew in each call because
 * its text depends on the filter. The result vector is emptied first and again when a step fails,
 * so a failed call leaves no partial result.
 */
#include "SqliteStatement.h"
#include "SqliteTraceStore.h"
#include "TraceQueries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The WHERE clause for `filter` over a table whose time, box and serial
// columns are given, with the values to bind in order.
struct Condition {
    // Empty when the filter sets nothing, otherwise starting with " WHERE ".
    std::string sql;
    std::vector<std::string> texts;
    // Tells a filter on serial number 0 from no serial filter.
    bool hasSerial = false;
    int64_t serial = 0;
};

// A filter with a start time and a serial number gives " WHERE r.time >= ? AND r.serial_number =
// ?" for the record columns. Only column names enter the text; the filter's values are bound.
Condition MakeCondition(const TraceFilter& filter, const char* timeColumn, const char* boxColumn,
                        const char* serialColumn)
{
    Condition condition;
    std::vector<std::string> parts;
    if (!filter.since.empty()) {
        parts.push_back(std::string(timeColumn) + " >= ?");
        condition.texts.push_back(filter.since);
    }
    if (!filter.boxSerial.empty()) {
        parts.push_back(std::string(boxColumn) + " = ?");
        condition.texts.push_back(filter.boxSerial);
    }
    // Has to stay the last part, because Bind puts the serial number after all texts.
    if (filter.serialNumber) {
        parts.push_back(std::string(serialColumn) + " = ?");
        condition.hasSerial = true;
        condition.serial = static_cast<int64_t>(*filter.serialNumber);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        condition.sql += (i == 0 ? " WHERE " : " AND ") + parts[i];
    }
    return condition;
}

// SQLite numbers plain ? marks from 1, left to right, so the order here must be the one
// MakeCondition used.
void Bind(SqliteStatement& statement, const Condition& condition)
{
    int index = 1;
    for (const std::string& text : condition.texts) {
        statement.BindText(index++, text);
    }
    if (condition.hasSerial) {
        statement.BindInt(index, condition.serial);
    }
}

// The column numbers follow the select list of TraceQueries::RecordsSql and must change with it.
// Images are left to Query, since they may spread over several rows.
TraceRecord ReadRecord(const SqliteStatement& row)
{
    TraceRecord record;
    record.id = row.Int(0);
    record.time = row.Text(1);
    record.station = row.Text(2);
    record.boxSerial = row.Text(3);
    record.firmwareVersion = row.Text(4);
    record.targetId = row.Text(5);
    record.device = row.Text(6);
    record.jobFile = row.Text(7);
    record.operation = row.Text(8);
    record.ok = row.Int(9) != 0;
    record.message = row.Text(10);
    record.durationSeconds = row.Double(11);
    // Int would read NULL as 0, which could pass for a real serial number.
    if (!row.IsNull(12)) {
        record.serialNumber = static_cast<uint64_t>(row.Int(12));
    }
    return record;
}

SerialEntry ReadSerial(const SqliteStatement& row)
{
    SerialEntry entry;
    entry.number = static_cast<uint64_t>(row.Int(0));
    entry.allocatedAt = row.Text(1);
    entry.station = row.Text(2);
    entry.boxSerial = row.Text(3);
    // NULL means no result has been stored yet, and the entry keeps its initial state.
    if (!row.IsNull(4)) {
        entry.state = row.Int(4) != 0 ? SerialState::Succeeded : SerialState::Failed;
    }
    entry.message = row.Text(5);
    entry.finishedAt = row.Text(6);
    return entry;
}

} // namespace

bool SqliteTraceStore::Query(const TraceFilter& filter, std::vector<TraceRecord>& records,
                             std::string& error)
{
    records.clear();
    // Such a filter succeeds with an empty result and never reaches the database.
    if (TraceQueries::MatchesNothing(filter)) {
        return true;
    }
    // One pass over the records with their images joined on.
    const Condition condition = MakeCondition(filter, "r.time", "r.box_serial", "r.serial_number");
    SqliteStatement statement;
    if (!statement.Prepare(m_db, TraceQueries::RecordsSql(condition.sql), error)) {
        return false;
    }
    Bind(statement, condition);
    for (;;) {
        bool hasRow = false;
        if (!statement.Step(hasRow, error)) {
            records.clear();
            return false;
        }
        if (!hasRow) {
            return true;
        }
        // A record with two images comes as two rows with the same id: the first adds the record
        // and its first image, the second only an image. This needs the rows of one record to
        // follow each other.
        if (records.empty() || records.back().id != statement.Int(0)) {
            records.push_back(ReadRecord(statement));
        }
        constexpr int image = TraceQueries::kImageColumn;
        // NULL here means that the row brings no image, so the record's list stays as it is.
        if (!statement.IsNull(image)) {
            records.back().images.push_back(
                {statement.Text(image), statement.Text(image + 1), statement.Text(image + 2)});
        }
    }
}

bool SqliteTraceStore::QuerySerials(const TraceFilter& filter, std::vector<SerialEntry>& serials,
                                    std::string& error)
{
    serials.clear();
    if (TraceQueries::MatchesNothing(filter)) {
        return true;
    }
    const Condition condition = MakeCondition(filter, "allocated_at", "box_serial", "number");
    SqliteStatement statement;
    if (!statement.Prepare(m_db, TraceQueries::SerialsSql(condition.sql), error)) {
        return false;
    }
    Bind(statement, condition);
    // Unlike in Query, each row is a complete entry. The statement is finalized by its destructor
    // on every way out.
    for (;;) {
        bool hasRow = false;
        if (!statement.Step(hasRow, error)) {
            serials.clear();
            return false;
        }
        if (!hasRow) {
            return true;
        }
        serials.push_back(ReadSerial(statement));
    }
}
