#include "AppPaths.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <mutex>

namespace {

// Guards the test override; the executable's folder itself never changes.
std::mutex g_overrideMutex;
wxString g_overrideDir;

wxString ExecutableFolder()
{
    return AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath());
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

wxString GetConfigDir()
{
    return GetAppDir() + "app/config/";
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
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overrideDir = normalised;
}
