#pragma once

#include <string>

struct CliOptions;

// Which traceability log the command line uses: --log-db when given, else the
// installation's "app/app.prog" key [Log] Database (a postgresql:// address a
// line shares, or a file path, relative ones from the app/ folder), else the
// user's data folder. Empty when none can be found (no home folder).
std::string ChooseTraceLocation(const CliOptions& options);
