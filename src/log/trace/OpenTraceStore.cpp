#include "PostgresLocation.h"
#include "PostgresTraceStore.h"
#include "SqliteTraceStore.h"
#include "TraceStore.h"

std::unique_ptr<TraceStore> OpenTraceStore(const std::string& location, std::string& error)
{
    if (location.empty()) {
        error = "No traceability database given.";
        return nullptr;
    }
    if (IsPostgresLocation(location)) {
        return PostgresTraceStore::Open(location, error);
    }
    if (location.find("://") != std::string::npos) {
        error = "Traceability database " + location +
                ": unknown kind of location; give a file path or a postgresql:// address.";
        return nullptr;
    }
    return SqliteTraceStore::Open(location, error);
}
