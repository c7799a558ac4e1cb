/*
 * Answers the store's two queries, for records and for serial numbers. Each empties its output,
 * returns early for a filter that can match nothing, readies the connection, and runs SQL from
 * TraceQueries with a WHERE clause built here. Rows are read by column position, so the column
 * order in TraceQueries and the indexes in ReadRecord and ReadSerial must change together.
 */
#include "PgConnection.h"
#include "PostgresTraceStore.h"
#include "TraceQueries.h"

#include <string>
#include <vector>

namespace {

// The WHERE clause for `filter` over a table whose time, box and serial
// columns are given, with its parameters in order.
struct Condition {
    // Empty when the filter sets nothing; otherwise it begins with a space, so it can follow a
    // table name directly.
    std::string sql;
    std::vector<PgParam> params;
};

// Placeholders are numbered as conditions are added, so a field left out leaves no gap. A filter
// with a start time and serial number 7 but no box gives " WHERE r.time >= $1 AND r.serial_number
// = $2" with the time and "7" as parameters.
Condition MakeCondition(const TraceFilter& filter, const char* timeColumn, const char* boxColumn,
                        const char* serialColumn)
{
    Condition condition;
    std::vector<std::string> parts;
    const auto add = [&](const char* column, std::string value) {
        // The value goes in before the size is read, because PostgreSQL counts parameters from $1.
        condition.params.push_back(std::move(value));
        parts.push_back(std::string(column) + " = $" + std::to_string(condition.params.size()));
    };
    // Built without `add`, which compares for equality; the start time is an inclusive lower
    // limit.
    if (!filter.since.empty()) {
        condition.params.push_back(filter.since);
        parts.push_back(std::string(timeColumn) + " >= $" +
                        std::to_string(condition.params.size()));
    }
    if (!filter.boxSerial.empty()) {
        add(boxColumn, filter.boxSerial);
    }
    if (filter.serialNumber) {
        add(serialColumn, PgNumber(static_cast<int64_t>(*filter.serialNumber)));
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        condition.sql += (i == 0 ? " WHERE " : " AND ") + parts[i];
    }
    return condition;
}

TraceRecord ReadRecord(const PgResult& rows, int row)
{
    TraceRecord record;
    record.id = rows.Int(row, 0);
    record.time = rows.Text(row, 1);
    record.station = rows.Text(row, 2);
    record.boxSerial = rows.Text(row, 3);
    record.firmwareVersion = rows.Text(row, 4);
    record.targetId = rows.Text(row, 5);
    record.device = rows.Text(row, 6);
    record.jobFile = rows.Text(row, 7);
    record.operation = rows.Text(row, 8);
    record.ok = rows.Int(row, 9) != 0;
    record.message = rows.Text(row, 10);
    record.durationSeconds = rows.Double(row, 11);
    // Int reads NULL as 0, so without this test a record lacking a serial number would seem to
    // carry number 0.
    if (!rows.IsNull(row, 12)) {
        record.serialNumber = static_cast<uint64_t>(rows.Int(row, 12));
    }
    return record;
}

SerialEntry ReadSerial(const PgResult& rows, int row)
{
    SerialEntry entry;
    entry.number = static_cast<uint64_t>(rows.Int(row, 0));
    entry.allocatedAt = rows.Text(row, 1);
    entry.station = rows.Text(row, 2);
    entry.boxSerial = rows.Text(row, 3);
    // A NULL outcome leaves the state at its default; reading it through Int would give 0 and
    // report the serial as failed.
    if (!rows.IsNull(row, 4)) {
        entry.state = rows.Int(row, 4) != 0 ? SerialState::Succeeded : SerialState::Failed;
    }
    entry.message = rows.Text(row, 5);
    entry.finishedAt = rows.Text(row, 6);
    return entry;
}

} // namespace

bool PostgresTraceStore::Query(const TraceFilter& filter, std::vector<TraceRecord>& records,
                               std::string& error)
{
    records.clear();
    // Decided before Ready, so such a filter succeeds with no records even when the server is
    // gone.
    if (TraceQueries::MatchesNothing(filter)) {
        return true;
    }
    if (!m_connection->Ready(error)) {
        return false;
    }
    // The same single pass as the file's; times sort byte by byte (their
    // column's collation), as in the file.
    const Condition condition = MakeCondition(filter, "r.time", "r.box_serial", "r.serial_number");
    PgResult rows;
    if (!m_connection->Run(TraceQueries::RecordsSql(condition.sql), condition.params, rows,
                           error)) {
        return false;
    }
    for (int row = 0; row < rows.Rows(); ++row) {
        // A record with several images comes as several rows that repeat its columns. Ids 5, 5, 6
        // give two records, the second row adding only its image to the first. This relies on rows
        // of one record standing next to each other.
        if (records.empty() || records.back().id != rows.Int(row, 0)) {
            records.push_back(ReadRecord(rows, row));
        }
        constexpr int image = TraceQueries::kImageColumn;
        // A NULL here means the row brings no image, and the record is kept without one.
        if (!rows.IsNull(row, image)) {
            records.back().images.push_back(
                {rows.Text(row, image), rows.Text(row, image + 1), rows.Text(row, image + 2)});
        }
    }
    return true;
}

bool PostgresTraceStore::QuerySerials(const TraceFilter& filter, std::vector<SerialEntry>& serials,
                                      std::string& error)
{
    serials.clear();
    if (TraceQueries::MatchesNothing(filter)) {
        return true;
    }
    if (!m_connection->Ready(error)) {
        return false;
    }
    // These column names carry no table prefix, unlike those in Query, and the serial number's own
    // column is plain "number".
    const Condition condition = MakeCondition(filter, "allocated_at", "box_serial", "number");
    PgResult rows;
    if (!m_connection->Run(TraceQueries::SerialsSql(condition.sql), condition.params, rows,
                           error)) {
        return false;
    }
    // Each row is a complete entry here, so no grouping by id is needed.
    for (int row = 0; row < rows.Rows(); ++row) {
        serials.push_back(ReadSerial(rows, row));
    }
    return true;
}
