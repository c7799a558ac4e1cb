#include "settings/AppConfigFile.h"

#include <wx/filename.h>

AppConfigFile::AppConfigFile(const wxString& path)
    : AppInitFile(path), AppFile(path), m_language(ReadText(kLanguageKey)),
      m_programConfig(ReadText(kProgramConfigKey)), m_appTitle(ReadText(kAppTitleKey)),
      m_version(ReadText(kVersionKey)), m_firmwareVersion(ReadText(kFirmwareVersionKey)),
      m_updateServer(ReadText(kUpdateServerKey)), m_updatePublicKey(ReadText(kUpdatePublicKeyKey)),
      m_updateCaBundle(ReadText(kUpdateCaBundleKey))
{
    m_logOperations = ReadText(kLogOperationsKey).Trim().Trim(false) != "0";
}

std::string AppConfigFile::GetLogDatabase() const
{
    wxString configured = ReadText(kLogDatabaseKey);
    const std::string location = configured.Trim(true).Trim(false).utf8_string();
    if (location.empty() || location.find("://") != std::string::npos || location[0] == '/')
        return location;
    return wxFileName(GetFileName()).GetPathWithSep().utf8_string() + location;
}

bool AppConfigFile::SetLogOperations(bool on)
{
    m_logOperations = on;
    return WriteTextToFile(kLogOperationsKey, on ? "1" : "0");
}

bool AppConfigFile::Save()
{
    // Into the file as it is now, not as it was read at start-up: the other
    // keys may have been edited while the program ran (the update server,
    // the manual viewer), and only the language is the program's to write.
    WriteTextToFile(kLanguageKey, GetLanguage());
    return true;
}

wxString AppConfigFile::GetLanguage() const
{
    std::lock_guard<std::mutex> lock(m_languageMutex);
    return m_language;
}

bool AppConfigFile::IsChineseSelected() const
{
    return GetLanguage() == "ch";
}

void AppConfigFile::SetLanguage(const wxString& language)
{
    std::lock_guard<std::mutex> lock(m_languageMutex);
    m_language = language;
}
