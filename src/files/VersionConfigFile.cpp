/*
 * Takes version texts, package hashes and a file list from INI text, given as a file or as a
 * string, in one pass through Read.
 */
#include "VersionConfigFile.h"

#include "FileContents.h"
#include "IniText.h"

VersionConfigFile::VersionConfigFile(const wxString& path) : AppFile(path)
{
    std::string text;
    // When the file cannot be read, Read is skipped and m_read is not set.
    if (ReadFileContents(path, text))
        Read(text);
}

std::shared_ptr<VersionConfigFile> VersionConfigFile::FromText(const std::string& text)
{
    std::shared_ptr<VersionConfigFile> file(new VersionConfigFile());
    file->Read(text);
    return file;
}

void VersionConfigFile::Read(const std::string& text)
{
    const IniText ini(text);
    m_appVersion = ini.ReadText(kAppVersionKey);
    m_firmwareVersion = ini.ReadText(kFirmwareVersionKey);
    m_appPackageHash = ini.ReadText(kAppPackageHashKey);
    m_firmwarePackageHash = ini.ReadText(kFirmwarePackageHashKey);
    for (const wxString& name : ini.GetEntryNames(kFileListGroup)) {
        wxString value = ini.ReadText(wxString(kFileListGroup) + "/" + name);
        // Trim(true) cuts blanks on the right, Trim(false) those on the left.
        m_fileList.push_back(value.Trim(true).Trim(false));
    }
    m_read = true;
}
