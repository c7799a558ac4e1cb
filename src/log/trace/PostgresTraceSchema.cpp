#include "PostgresTraceSchema.h"

#include "PgConnection.h"
#include "TraceSchemaSteps.h"

#include <string>

namespace {

// The advisory lock every station takes while it looks at the schema: one
// number for this program's schema, whatever else the server runs.
const char* const kSchemaLock = "SELECT pg_advisory_xact_lock(7316550281)";

// The version the database carries: 0 for an empty one (no tables where the
// connection's search path creates them); -1 for one with tables but no
// version (something else's database).
bool ReadVersion(PgConnection& connection, int& version, std::string& error)
{
    PgResult result;
    if (!connection.Run("SELECT to_regclass('schema_version') IS NOT NULL, "
                        "(SELECT COUNT(*) FROM information_schema.tables "
                        "WHERE table_schema = current_schema())",
                        {}, result, error)) {
        return false;
    }
    const bool hasVersionTable = result.Text(0, 0) == "t";
    if (!hasVersionTable) {
        version = result.Int(0, 1) == 0 ? 0 : -1;
        return true;
    }
    if (!connection.Run("SELECT version FROM schema_version", {}, result, error)) {
        return false;
    }
    version = result.Rows() == 0 ? -1 : static_cast<int>(result.Int(0, 0));
    return true;
}

bool CheckAndApply(PgConnection& connection, std::string& error)
{
    int version = 0;
    if (!ReadVersion(connection, version, error)) {
        return false;
    }
    if (version < 0) {
        error = "the database holds tables of something else, not a traceability log";
        return false;
    }
    if (version > TraceSchema::kCurrentVersion) {
        error = "written by a newer version of this program (schema " + std::to_string(version) +
                "; this one knows up to " + std::to_string(TraceSchema::kCurrentVersion) + ")";
        return false;
    }
    for (int step = version + 1; step <= TraceSchema::kCurrentVersion; ++step) {
        if (!connection.RunScript(TraceSchema::StepSql(step, TraceDialect::Postgres), error)) {
            error = "schema step " + std::to_string(step) + ": " + error;
            return false;
        }
    }
    PgResult result;
    return version == TraceSchema::kCurrentVersion ||
           connection.Run("UPDATE schema_version SET version = $1",
                          {std::to_string(TraceSchema::kCurrentVersion)}, result, error);
}

} // namespace

namespace PostgresTraceSchema {

bool Migrate(PgConnection& connection, std::string& error)
{
    PgResult locked;
    if (!connection.RunScript("BEGIN", error) || !connection.Run(kSchemaLock, {}, locked, error)) {
        return connection.RollBack();
    }
    if (!CheckAndApply(connection, error)) {
        return connection.RollBack();
    }
    return connection.RunScript("COMMIT", error) || connection.RollBack();
}

} // namespace PostgresTraceSchema
