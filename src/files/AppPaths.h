#pragma once

#include <wx/string.h>

// Where the installation's folders are, and where it keeps what the user
// changes (see InstallationLayout.h). Every folder ends in a forward slash and
// every file path of the program is built from these.

// The folder of the running executable, with a trailing separator.
wxString GetAppDir();
// Whether the settings and configurations live beside the program (a folder
// the user can write) rather than in the user's own folders (a package).
bool IsPortableInstallation();
// The settings file: GetAppDir() + "app/app.prog" in a portable installation,
// else $XDG_CONFIG_HOME/velkprog/app.prog.
wxString GetSettingsPath();
// The configurations: GetAppDir() + "app/config/" in a portable installation,
// else $XDG_CONFIG_HOME/velkprog/config/.
wxString GetConfigDir();
// The user's data, such as the traceability log: GetAppDir() + "app/" in a
// portable installation, else $XDG_DATA_HOME/velkprog/.
wxString GetUserDataDir();
// GetAppDir() + "app/device/"
wxString GetDeviceDir();
// GetAppDir() + "app/resource/"
wxString GetResourceDir();

// The application directory an executable at that path has: its folder with
// the drive and a trailing separator. Only the platform's own separator
// becomes a forward slash; elsewhere a backslash belongs to a folder name.
wxString AppDirFromExecutable(const wxString& executablePath);

// Test support only: makes GetAppDir() answer the given folder (a scratch copy
// of the staged installation) instead of the executable's. An empty text
// restores the executable's folder. The layout is chosen again for the new
// folder (and the environment of that moment). The application never calls
// this.
void SetAppDirForTesting(const wxString& folder);
