#pragma once

#include <wx/string.h>

#include <string>

// What the install script needs to know; every path is absolute.
struct InstallScriptPlan {
    // The installation folder, ending in "/".
    wxString appDir;
    // The folder the package was unpacked into.
    wxString stagingDir;
    // The executable's file name inside appDir.
    wxString programName;
    // The version being installed, recorded in the settings afterwards.
    wxString version;
    // The running program, whose end the script waits for.
    long applicationPid = 0;
    // How long the script waits for that end, in seconds.
    int waitSeconds = 30;
};

// The script as POSIX shell text with LF line ends. Paths appear only once,
// single-quoted, in variables at the top; the steps use them double-quoted,
// so no character of a path (space, quote, "$", backslash) is ever read by
// the shell. Steps in order: wait for the program to end, copy the
// executable (mode 0755), the configuration template and the language texts,
// replace the device and resource folders when the package brings them (an
// old folder moved aside is put back when the new one cannot be moved in,
// and update.log says so),
// record the version in the settings, start the program again. Files are
// copied to a temporary name and renamed into place.
std::string BuildInstallScript(const InstallScriptPlan& plan);

// Writes the script to `path` (replacing any old one); false on failure.
bool WriteInstallScript(const InstallScriptPlan& plan, const wxString& path);

// A value as the settings file (wxFileConfig) stores it: backslash escapes,
// and quotes around a value with a leading blank or quote.
wxString SettingsValueText(const wxString& value);

// The text as one single-quoted shell word.
std::string ShellQuote(const std::string& text);
