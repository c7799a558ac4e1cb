#pragma once

#include "AppFile.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// The version description an update server publishes (INI text): the
// published application and firmware versions, the SHA-256 of each package,
// and an informative list of the files an update touches. Read in memory by
// the same rules as the settings files, without any toolkit assertion on odd
// text, since the text comes from the network. The update check reads it only
// after its signature has been verified.
class VersionConfigFile : public AppFile {
public:
    static constexpr const char* kAppVersionKey = "/App_Update/Version";
    static constexpr const char* kFirmwareVersionKey = "/Firmware_Update/Version";
    static constexpr const char* kAppPackageHashKey = "/App_Update/PackageSha256";
    static constexpr const char* kFirmwarePackageHashKey = "/Firmware_Update/PackageSha256";
    static constexpr const char* kFileListGroup = "/File_Update_List";

    // Reads the file at `path`; a file that cannot be read gives empty texts.
    explicit VersionConfigFile(const wxString& path);
    // Reads text already in memory (the bytes whose signature was checked).
    static std::shared_ptr<VersionConfigFile> FromText(const std::string& text);

    // Reading happened at construction.
    bool IsOk() const override { return m_read; }

    wxString GetAppVersion() const { return m_appVersion; }
    wxString GetFirmwareVersion() const { return m_firmwareVersion; }
    wxString GetAppPackageHash() const { return m_appPackageHash; }
    wxString GetFirmwarePackageHash() const { return m_firmwarePackageHash; }
    // Every value of the file list, trimmed at both ends, in file order.
    const std::vector<wxString>& GetFileList() const { return m_fileList; }

private:
    VersionConfigFile() = default;
    void Read(const std::string& text);

    bool m_read = false;
    wxString m_appVersion;
    wxString m_firmwareVersion;
    wxString m_appPackageHash;
    wxString m_firmwarePackageHash;
    std::vector<wxString> m_fileList;
};
