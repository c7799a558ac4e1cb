#pragma once

#include <memory>
#include <string>

struct CliOptions;
class TraceStore;

// Which traceability log the command line uses: --log-db when given, else the
// installation's "app/app.prog" key [Log] Database (a postgresql:// address a
// line shares, or a file path, relative ones from the app/ folder), else the
// user's data folder. Empty when none can be found (no home folder).
std::string ChooseTraceLocation(const CliOptions& options);

// Opens the chosen log for the listing commands (log, report). Null with the
// reason in `error` when there is no location or it cannot be opened; a file
// that is not there is refused too: asking a log that does not exist is a
// mistake to tell, not an empty answer.
std::unique_ptr<TraceStore> OpenExistingTraceLog(const CliOptions& options, std::string& error);
