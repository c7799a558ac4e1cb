#pragma once

#include "TraceRecord.h"

#include <string>

// The reading queries, one text for every kind of store, so a local file and
// a line's server give the same records in the same order. Each store adds
// its own WHERE clause (its placeholders differ) and reads the columns below.
namespace TraceQueries {

// A serial number no store can hold matches nothing.
bool MatchesNothing(const TraceFilter& filter);

// The records with their images joined on, a record's rows together and its
// images in the order they were given. Columns: id, time, station, box
// serial, firmware, target, device, job file, operation, ok, message,
// duration, serial number; then the image's memory, file and SHA-256 from
// kImageColumn on, NULL for a record without images. `where` over the
// records' columns as "r.time", "r.box_serial", "r.serial_number".
std::string RecordsSql(const std::string& where);
constexpr int kImageColumn = 13;

// The serial numbers in order. Columns: number, allocated at, station, box
// serial, ok (NULL while allocated), message, finished at. `where` over
// "allocated_at", "box_serial", "number".
std::string SerialsSql(const std::string& where);

} // namespace TraceQueries
