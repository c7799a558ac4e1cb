/*
 * Picks the store by the form of the location: an empty one is refused, a PostgreSQL address goes
 * to the server component, and the rest is opened as an SQLite file.
 */
#include "PostgresComponent.h"
#include "PostgresLocation.h"
#include "SqliteTraceStore.h"
#include "TraceStore.h"

std::unique_ptr<TraceStore> OpenTraceStore(const std::string& location, std::string& error)
{
    if (location.empty()) {
        error = "No traceability database given.";
        return nullptr;
    }
    if (IsPostgresLocation(location)) {
        return OpenPostgresTraceStore(location, error);
    }
    if (location.find("://") != std::string::npos) {
        error = "Traceability database " + location +
                ": unknown kind of location; give a file path or a postgresql:// address.";
        return nullptr;
    }
    return SqliteTraceStore::Open(location, error);
}
