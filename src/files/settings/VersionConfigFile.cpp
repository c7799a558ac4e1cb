#include "settings/VersionConfigFile.h"

#include "FileContents.h"
#include "settings/IniText.h"

VersionConfigFile::VersionConfigFile(const wxString& path) : AppFile(path)
{
    std::string text;
    if (ReadFileContents(path, text))
        Read(text);
}

std::shared_ptr<VersionConfigFile> VersionConfigFile::FromText(const std::string& text)
{
    std::shared_ptr<VersionConfigFile> file(new VersionConfigFile());
    file->Read(text);
    return file;
}

namespace {

// The INI reader turns an escaped "\n" in a value into a line break. A
// version, a checksum or a file name is one line, and these texts end up in
// the settings file and the install script line by line, so a value holding a
// line break reads as absent.
wxString OneLineValue(const IniText& ini, const wxString& key)
{
    const wxString value = ini.ReadText(key);
    return value.find_first_of("\r\n") == wxString::npos ? value : wxString();
}

} // namespace

void VersionConfigFile::Read(const std::string& text)
{
    const IniText ini(text);
    m_appVersion = OneLineValue(ini, kAppVersionKey);
    m_firmwareVersion = OneLineValue(ini, kFirmwareVersionKey);
    m_appPackageHash = OneLineValue(ini, kAppPackageHashKey);
    m_firmwarePackageHash = OneLineValue(ini, kFirmwarePackageHashKey);
    for (const wxString& name : ini.GetEntryNames(kFileListGroup)) {
        wxString value = OneLineValue(ini, wxString(kFileListGroup) + "/" + name);
        m_fileList.push_back(value.Trim(true).Trim(false));
    }
    m_read = true;
}
