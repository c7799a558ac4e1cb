#include "SqliteTraceStore.h"
#include "TraceStore.h"

namespace {

bool HasScheme(const std::string& location, const char* scheme)
{
    return location.rfind(scheme, 0) == 0;
}

} // namespace

std::unique_ptr<TraceStore> OpenTraceStore(const std::string& location, std::string& error)
{
    if (location.empty()) {
        error = "No traceability database given.";
        return nullptr;
    }
    if (HasScheme(location, "postgresql://") || HasScheme(location, "postgres://")) {
        error = "Traceability database " + location +
                ": PostgreSQL servers are not supported yet; give a file path.";
        return nullptr;
    }
    if (location.find("://") != std::string::npos) {
        error =
            "Traceability database " + location + ": unknown kind of location; give a file path.";
        return nullptr;
    }
    return SqliteTraceStore::Open(location, error);
}
