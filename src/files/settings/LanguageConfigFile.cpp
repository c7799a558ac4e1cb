/*
 * Reads the language file into memory once, in the constructor, and answers each later lookup from
 * the parsed text under a mutex.
 */
#include "settings/LanguageConfigFile.h"

#include "FileContents.h"
#include "settings/IniText.h"

#include <string>

LanguageConfigFile::LanguageConfigFile(const wxString& path) : AppFile(path)
{
    std::string bytes;
    m_read = !path.empty() && ReadFileContents(path, bytes);
    // Whatever a failed read left in bytes is dropped; m_text is still built, from empty text, so
    // the lookups need no null check.
    if (!m_read)
        bytes.clear();
    m_text = std::make_unique<IniText>(bytes);
}

LanguageConfigFile::~LanguageConfigFile() = default;

bool LanguageConfigFile::Load(const wxString& path)
{
    wxUnusedVar(path);
    return m_read;
}

bool LanguageConfigFile::IsOk() const
{
    return m_read;
}

wxString LanguageConfigFile::ReadText(const wxString& key) const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_text->ReadText(key);
}

std::vector<wxString> LanguageConfigFile::GetEntryNames(const wxString& groupPath) const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_text->GetEntryNames(groupPath);
}
