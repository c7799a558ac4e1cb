#pragma once

#include <wx/string.h>

// Where the installation's folders are. Every path ends in a forward slash and
// every file path of the program is built from these.

// The folder of the running executable, with a trailing separator.
wxString GetAppDir();
// GetAppDir() + "app/config/"
wxString GetConfigDir();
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
// restores the executable's folder. The application never calls this.
void SetAppDirForTesting(const wxString& folder);
