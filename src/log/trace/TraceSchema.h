#pragma once

#include "TraceSchemaSteps.h"

#include <string>

struct sqlite3;

// The traceability schema in a SQLite file, one numbered step at a time
// (the steps are in TraceSchemaSteps.h). A database carries the
// number of the last step applied in its schema_version table; opening it
// applies the steps after that one, in order, in one transaction, so a
// database from any older build comes up to date and a crash mid-way leaves
// it as it was.
namespace TraceSchema {

// Brings the database up to kCurrentVersion. Refuses a database written by a
// newer build and a file that holds tables of something else.
bool Migrate(sqlite3* db, std::string& error);

// The version the database carries: 0 for an empty one; -1 for a file with
// tables but no version (something else's database).
bool ReadVersion(sqlite3* db, int& version, std::string& error);

} // namespace TraceSchema
