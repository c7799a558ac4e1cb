#include "TraceLocationChoice.h"

#include "AppPaths.h"
#include "CliOptions.h"
#include "TraceLocation.h"
#include "settings/AppConfigFile.h"

std::string ChooseTraceLocation(const CliOptions& options)
{
    if (!options.logDbPath.empty())
        return options.logDbPath;
    const std::string configured = AppConfigFile(GetAppDir() + "app/app.prog").GetLogDatabase();
    return configured.empty() ? DefaultTraceLocation() : configured;
}
