/*
 * Builds the SELECT texts around a caller's filter clause, which is appended as it stands and so
 * must be empty or start with a space.
 */
#include "TraceQueries.h"

#include "SerialGrid.h"

namespace TraceQueries {

bool MatchesNothing(const TraceFilter& filter)
{
    return filter.serialNumber && *filter.serialNumber > kLargestSerial;
}

std::string RecordsSql(const std::string& where)
{
    // Ordering by r.id after the time keeps the joined rows of two records with the same time from
    // mixing.
    return "SELECT r.id, r.time, r.station, r.box_serial, r.firmware_version, r.target_id, "
           "r.device, r.job_file, r.operation, r.ok, r.message, r.duration_seconds, "
           "r.serial_number, i.memory, i.file, i.sha256 FROM trace_records r "
           "LEFT JOIN trace_images i ON i.record_id = r.id" +
           where + " ORDER BY r.time, r.id, i.position";
}

std::string SerialsSql(const std::string& where)
{
    return "SELECT number, allocated_at, station, box_serial, ok, message, finished_at "
           "FROM serial_numbers" +
           where + " ORDER BY number";
}

} // namespace TraceQueries
