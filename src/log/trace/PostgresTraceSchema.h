#pragma once

#include <string>

class PgConnection;

// The traceability schema on a PostgreSQL server: the steps every store
// shares (TraceSchemaSteps.h), applied in one transaction under a lock of the
// whole database, so the stations of a line that start at once bring it up
// to date exactly once.
namespace PostgresTraceSchema {

// Brings the database up to TraceSchema::kCurrentVersion. Refuses a database
// written by a newer build and one that holds tables of something else.
bool Migrate(PgConnection& connection, std::string& error);

} // namespace PostgresTraceSchema
