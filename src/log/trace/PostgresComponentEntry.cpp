// The server store's component: its one exported function.

#include "PostgresComponent.h"
#include "PostgresTraceStore.h"

extern "C" __attribute__((visibility("default"))) TraceStore*
velk_open_postgres_trace_store(const std::string& location, std::string& error)
{
    return PostgresTraceStore::Open(location, error).release();
}
