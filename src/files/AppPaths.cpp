#include "AppPaths.h"

#include "InstallationLayout.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <mutex>

namespace {

// Guards the test override; the executable's folder itself never changes.
std::mutex g_overrideMutex;
wxString g_overrideDir;

wxString ExecutableFolder()
{
    // The platform gives the executable's real path (/proc/self/exe), so a
    // program started through a link in /usr/bin finds its installation.
    return AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath());
}

// The layout of the installation last asked about, chosen once per folder;
// the user's folders are seeded at that moment. The mutex guards all three.
std::mutex g_layoutMutex;
wxString g_layoutAppDir;
InstallationLayout g_layout;

InstallationLayout CurrentLayout()
{
    const wxString appDir = GetAppDir();
    std::lock_guard<std::mutex> lock(g_layoutMutex);
    if (g_layoutAppDir != appDir) {
        g_layout = ChooseInstallationLayout(appDir);
        g_layoutAppDir = appDir;
        wxString problem;
        if (!SeedUserFolders(appDir, g_layout, problem))
            wxLogWarning("Your settings folders could not be prepared: %s", problem);
    }
    InstallationLayout copy;
    copy.portable = g_layout.portable;
    // Deep copies: the texts leave the lock.
    copy.settingsPath = wxString(g_layout.settingsPath.wc_str());
    copy.configDir = wxString(g_layout.configDir.wc_str());
    copy.userDataDir = wxString(g_layout.userDataDir.wc_str());
    return copy;
}

} // namespace

wxString AppDirFromExecutable(const wxString& executablePath)
{
    wxFileName exe(executablePath);
    wxString folder = exe.GetPathWithSep(wxPATH_NATIVE);
#ifdef __WINDOWS__
    // Only the platform's own separator is rewritten: on Unix a backslash is an
    // ordinary character of a folder name and must stay.
    folder.Replace("\\", "/");
#endif
    return folder;
}

wxString GetAppDir()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_overrideDir.empty())
            return wxString(g_overrideDir.wc_str());
    }
    static const wxString executableFolder = ExecutableFolder();
    return wxString(executableFolder.wc_str());
}

bool IsPortableInstallation()
{
    return CurrentLayout().portable;
}
wxString GetSettingsPath()
{
    return CurrentLayout().settingsPath;
}
wxString GetConfigDir()
{
    return CurrentLayout().configDir;
}
wxString GetUserDataDir()
{
    return CurrentLayout().userDataDir;
}
wxString GetDeviceDir()
{
    return GetAppDir() + "app/device/";
}
wxString GetResourceDir()
{
    return GetAppDir() + "app/resource/";
}

void SetAppDirForTesting(const wxString& folder)
{
    wxString normalised(folder.wc_str());
    if (!normalised.empty() && !normalised.EndsWith("/"))
        normalised += "/";
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        g_overrideDir = normalised;
    }
    std::lock_guard<std::mutex> lock(g_layoutMutex);
    g_layoutAppDir.clear();
}
