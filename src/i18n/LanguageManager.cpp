/*
 * Fills an English and a Chinese table from the same rows at construction, so later lookups use
 * the tables and not the file. Current picks the table and GetText reads from it.
 */
#include "LanguageManager.h"

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "FileKind.h"
#include "LanguageTextTable.h"
#include "settings/LanguageConfigFile.h"

LanguageManager& LanguageManager::Instance()
{
    // Never destroyed: a dialog opened while the process ends still asks it.
    static LanguageManager* const instance =
        new LanguageManager(AppFileFactory::GetInstance().GetFileAs<LanguageConfigFile>(
            LANGUAGE_CONFIG_FILE, GetAppDir() + "app/language.mo"));
    return *instance;
}

// LoadTexts uses m_languageFile without a null check, so a null argument is replaced by a file
// object with an empty path.
LanguageManager::LanguageManager(std::shared_ptr<const LanguageConfigFile> languageFile)
    : m_languageFile(languageFile ? std::move(languageFile)
                                  : std::make_shared<LanguageConfigFile>(wxString()))
{
    LoadTexts();
}

LanguageManager::~LanguageManager() = default;

void LanguageManager::LoadTexts()
{
    size_t count = 0;
    const LanguageTextRow* rows = LanguageTextRows(count);
    for (size_t index = 0; index < count; ++index) {
        const LanguageTextRow& row = rows[index];
        const wxString english = wxString::FromUTF8(row.english);
        m_english.SetText(row.id, english);
        // Row 20 asks for "/Menu_File/New Config". Trimming comes before the empty test, so a
        // value of blanks alone counts as lacking.
        const wxString chinese =
            m_languageFile->ReadText(wxString(row.section) + "/" + english).Trim(true).Trim(false);
        // A text the file lacks shows in English rather than as an empty
        // menu item, label or title.
        m_chinese.SetText(row.id, chinese.empty() ? english : chinese);
    }
}

Language& LanguageManager::Current()
{
    if (m_currentLanguage)
        return *m_currentLanguage;
    if (m_languageIndex == LanguageChinese)
        return m_chinese;
    // Any index but LanguageChinese ends here until a language has been made current.
    return m_english;
}

wxString LanguageManager::GetText(int id)
{
    return Current().GetText(id);
}
