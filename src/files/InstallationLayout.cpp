#include "InstallationLayout.h"

#include "FileContents.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <string>

namespace {

constexpr const char* kProgramFolder = "velkprog/";

wxString WithSlash(wxString folder)
{
    if (!folder.EndsWith("/"))
        folder += "/";
    return folder;
}

// An XDG base folder: the variable's value when it is an absolute path (the
// standard says a relative one is to be ignored), else the folder below home.
wxString XdgBaseFolder(const char* variable, const char* belowHome)
{
    wxString value;
    if (wxGetEnv(variable, &value) && value.StartsWith("/"))
        return WithSlash(value);
    return WithSlash(wxGetHomeDir()) + belowHome + "/";
}

bool CanWrite(const wxString& folder)
{
    return wxDirExists(folder) && wxFileName::IsDirWritable(folder);
}

bool CopyFile(const wxString& from, const wxString& to, wxString& problem)
{
    std::string contents;
    if (!ReadFileContents(from, contents)) {
        problem = "cannot read " + from;
        return false;
    }
    if (!ReplaceFileContents(to, contents)) {
        problem = "cannot write " + to;
        return false;
    }
    return true;
}

bool MakeFolder(const wxString& folder, wxString& problem)
{
    // The standard's mode for folders it makes: the user's alone.
    if (wxDirExists(folder) || wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
        return true;
    problem = "cannot make the folder " + folder;
    return false;
}

bool SeedSettings(const wxString& appDir, const InstallationLayout& layout, wxString& problem)
{
    const wxString installed = appDir + "app/app.prog";
    if (wxFileExists(layout.settingsPath) || !wxFileExists(installed))
        return true;
    return MakeFolder(wxFileName(layout.settingsPath).GetPath(), problem) &&
           CopyFile(installed, layout.settingsPath, problem);
}

bool SeedConfigurations(const wxString& appDir, const InstallationLayout& layout, wxString& problem)
{
    const wxString target = layout.configDir.BeforeLast('/');
    if (wxDirExists(target))
        return true;
    // Filled under another name first, so a start that is cut short leaves
    // no half folder that a later start would take for the user's own.
    const wxString filling = target + ".seeding";
    if (wxDirExists(filling))
        wxFileName::Rmdir(filling, wxPATH_RMDIR_RECURSIVE);
    if (!MakeFolder(filling, problem))
        return false;
    const wxString installed = appDir + "app/config";
    wxDir folder;
    if (wxDirExists(installed) && folder.Open(installed)) {
        wxString name;
        for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
             more = folder.GetNext(&name)) {
            if (!CopyFile(installed + "/" + name, filling + "/" + name, problem))
                return false;
        }
    }
    if (!wxRenameFile(filling, target, false)) {
        problem = "cannot rename " + filling + " to " + target;
        return false;
    }
    return true;
}

} // namespace

InstallationLayout ChooseInstallationLayout(const wxString& appDir)
{
    InstallationLayout layout;
    // An installation without its "app/" folder yet makes it when it needs it.
    const wxString data = appDir + "app";
    layout.portable = CanWrite(appDir) && (!wxDirExists(data) || CanWrite(data)) &&
                      !wxFileExists(data + "/" + kPackageMarkerName);
    if (layout.portable) {
        layout.settingsPath = appDir + "app/app.prog";
        layout.configDir = appDir + "app/config/";
        layout.userDataDir = appDir + "app/";
        return layout;
    }
    const wxString config = XdgBaseFolder("XDG_CONFIG_HOME", ".config") + kProgramFolder;
    layout.settingsPath = config + "app.prog";
    layout.configDir = config + "config/";
    layout.userDataDir = XdgBaseFolder("XDG_DATA_HOME", ".local/share") + kProgramFolder;
    return layout;
}

bool SeedUserFolders(const wxString& appDir, const InstallationLayout& layout, wxString& problem)
{
    if (layout.portable)
        return true;
    return SeedSettings(appDir, layout, problem) && SeedConfigurations(appDir, layout, problem);
}
