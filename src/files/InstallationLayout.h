#pragma once

#include <wx/string.h>

// Where an installation keeps what its user changes: the settings, the saved
// configurations and the user's data (the traceability log). A portable copy
// (a folder its user can write) keeps them beside the program, as it always
// did; a system installation (a package) keeps them in the user's own
// folders, $XDG_CONFIG_HOME/velkprog and $XDG_DATA_HOME/velkprog, which start
// as copies of the installation's defaults.
struct InstallationLayout {
    bool portable = true;
    // The settings file "app.prog".
    wxString settingsPath;
    // The configurations, ending in a slash.
    wxString configDir;
    // The user's data, ending in a slash.
    wxString userDataDir;
};

// The file a package puts into the installation's "app/" folder: the package
// manager owns the folder, so nothing is written into it even by root, who
// could write there (a settings file left there would outlive the package).
inline constexpr const char* kPackageMarkerName = "package-managed";

// The layout of the installation in appDir (ending in a slash): portable when
// appDir and its "app/" folder (if there is one yet) can be written and no
// package marker is there;
// otherwise the user's folders, from XDG_CONFIG_HOME and XDG_DATA_HOME (an
// unset, empty or relative value means ~/.config and ~/.local/share).
InstallationLayout ChooseInstallationLayout(const wxString& appDir);

// Gives a user of a system installation his own copies of its defaults: the
// settings file when he has none, and the configuration folder with every
// configuration when he has no such folder yet. Nothing the user already has
// is replaced. The folder appears whole or not at all (filled beside it, then
// renamed). False when something could not be made; `problem` then says what.
bool SeedUserFolders(const wxString& appDir, const InstallationLayout& layout, wxString& problem);
