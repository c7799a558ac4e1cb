#pragma once

#include "TraceStore.h"

#include <memory>
#include <string>

// The server store lives in a component beside the programs (see
// CMakeLists.txt for why). Its one entry opens a store at a postgresql://
// location; it is looked up by this name.
using PostgresStoreEntry = TraceStore* (*)(const std::string& location, std::string& error);
constexpr const char* kPostgresStoreEntry = "velk_open_postgres_trace_store";

// Opens the server store through the component found beside the running
// program; null with `error` set when the component cannot be loaded or the
// server cannot be used.
std::unique_ptr<TraceStore> OpenPostgresTraceStore(const std::string& location, std::string& error);
