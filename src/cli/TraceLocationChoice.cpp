/*
 * Picks one log location by precedence, reading the configuration file only when the command line
 * names no log, and opens it for callers that need a log already there.
 */
#include "TraceLocationChoice.h"

#include "AppPaths.h"
#include "CliOptions.h"
#include "TraceLocation.h"
#include "TraceStore.h"
#include "settings/AppConfigFile.h"

#include <filesystem>

std::string ChooseTraceLocation(const CliOptions& options)
{
    if (!options.logDbPath.empty())
        return options.logDbPath;
    const std::string configured = AppConfigFile(GetAppDir() + "app/app.prog").GetLogDatabase();
    return configured.empty() ? DefaultTraceLocation() : configured;
}

std::unique_ptr<TraceStore> OpenExistingTraceLog(const CliOptions& options, std::string& error)
{
    const std::string location = ChooseTraceLocation(options);
    if (location.empty()) {
        error = "no folder for the traceability log (HOME is not set); name it with --log-db PATH";
        return nullptr;
    }
    // A location containing "://" is an address, not a path, so the existence check is skipped and
    // OpenTraceStore alone reports a failure.
    if (location.find("://") == std::string::npos && !std::filesystem::exists(location)) {
        error = "no traceability log at " + location;
        return nullptr;
    }
    return OpenTraceStore(location, error);
}
