#pragma once

#include "AppFile.h"
#include "settings/AppInitFile.h"

#include <mutex>
#include <string>

// The installation's settings, "app/app.prog": the interface language, the
// window title and the versions of the application and of the firmware the
// installation carries. Read once at start-up; only the language is written
// back, at exit, into the file as it is on disk then.
class AppConfigFile : public AppInitFile, public AppFile {
public:
    static constexpr const char* kLanguageKey = "/AppSettings/Language";
    static constexpr const char* kProgramConfigKey = "/AppSettings/PromgramConfig";
    static constexpr const char* kAppTitleKey = "/AppSettings/AppTitle";
    static constexpr const char* kVersionKey = "/AppSettings/Version";
    static constexpr const char* kFirmwareVersionKey = "/AppSettings/fw_Version";
    // Whether the window records its operations in the traceability log:
    // "0" turns it off; anything else, a missing key included, keeps it on.
    static constexpr const char* kLogOperationsKey = "/AppSettings/LogOperations";
    // Where updates come from and how they are trusted; read by the update
    // check, never written by the program.
    static constexpr const char* kUpdateServerKey = "/Update/ServerAddress";
    static constexpr const char* kUpdatePublicKeyKey = "/Update/PublicKey";
    static constexpr const char* kUpdateCaBundleKey = "/Update/CaBundle";
    // The traceability log the command line uses when --log-db does not name
    // one: a postgresql:// address a line shares, or a file path.
    static constexpr const char* kLogDatabaseKey = "/Log/Database";
    // Yes ("1", "true") lets the update check use a plain http server on
    // another machine.
    static constexpr const char* kUpdateAllowPlainHttpKey = "/Update/AllowPlainHttp";

    // A missing or unreadable file gives empty texts.
    explicit AppConfigFile(const wxString& path);

    // Sets the held language text in the file as it is on disk now (every
    // other key as the file holds it then) and puts it on disk at once, the
    // safe way; a file that was not read (GetErrorDetail) is left alone. True
    // even when writing failed: nobody could do anything about it at exit.
    bool Save() override;

    wxString GetLanguage() const;
    // "ch" selects Chinese; any other text, the empty one included, English.
    bool IsChineseSelected() const;
    void SetLanguage(const wxString& language);

    bool GetLogOperations() const { return m_logOperations; }
    // Sets the choice and puts it into the file on disk at once, as Save
    // does the language; false when the file could not be written.
    bool SetLogOperations(bool on);

    wxString GetProgramConfig() const { return m_programConfig; }
    wxString GetAppTitle() const { return m_appTitle; }
    wxString GetVersion() const { return m_version; }
    wxString GetFirmwareVersion() const { return m_firmwareVersion; }
    // The update server's base address; empty when none is configured.
    wxString GetUpdateServer() const { return m_updateServer; }
    // The publisher's Ed25519 public key, 64 hexadecimal digits.
    wxString GetUpdatePublicKey() const { return m_updatePublicKey; }
    // The certificate authorities trusted for https; empty: the system's.
    wxString GetUpdateCaBundle() const { return m_updateCaBundle; }
    // The traceability log the installation names ([Log] Database), in
    // UTF-8: a postgresql:// address or an absolute path as written, a
    // relative path from this file's folder; empty when none is named.
    std::string GetLogDatabase() const;

private:
    // The language is the one text that changes during the run (the window
    // sets it at exit while an update check may read the others).
    mutable std::mutex m_languageMutex;
    wxString m_language;
    // Read and set on the GUI thread only.
    bool m_logOperations = true;
    const wxString m_programConfig;
    const wxString m_appTitle;
    const wxString m_version;
    const wxString m_firmwareVersion;
    const wxString m_updateServer;
    const wxString m_updatePublicKey;
    const wxString m_updateCaBundle;
};
