#include "TraceLocationChoice.h"

#include "AppPaths.h"
#include "CliOptions.h"
#include "TraceLocation.h"
#include "settings/AppConfigFile.h"

std::string ChooseTraceLocation(const CliOptions& options)
{
    if (!options.logDbPath.empty())
        return options.logDbPath;
    const wxString appFolder = GetAppDir() + "app/";
    const AppConfigFile settings(appFolder + "app.prog");
    const std::string configured =
        settings.ReadText(AppConfigFile::kLogDatabaseKey).Trim(true).Trim(false).utf8_string();
    if (configured.empty())
        return DefaultTraceLocation();
    if (configured.find("://") != std::string::npos || configured[0] == '/')
        return configured;
    return appFolder.utf8_string() + configured;
}
