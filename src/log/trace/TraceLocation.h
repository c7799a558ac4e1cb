#pragma once

#include <string>

// The default traceability database: $XDG_DATA_HOME/velkprog/trace.db, or
// ~/.local/share/velkprog/trace.db when XDG_DATA_HOME is unset or not absolute.
// Empty when neither can be found (no home folder).
std::string DefaultTraceLocation();

// The station name records carry unless the line names its stations: the host
// name, "unknown" when it cannot be read.
std::string DefaultStationName();
