#include "Language.h"

#include "LanguageManager.h"

void Language::MakeCurrent(LanguageManager& manager)
{
    wxUnusedVar(manager);
}

wxString Language::GetText(int id)
{
    wxUnusedVar(id);
    return wxString();
}

void TableLanguage::MakeCurrent(LanguageManager& manager)
{
    manager.SetCurrentLanguage(this);
}

wxString TableLanguage::GetText(int id)
{
    // Looking a number up never grows the table: numbers outside it are asked
    // for on purpose (a menu walk passes separators and unused slots).
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? wxString() : found->second;
}

void TableLanguage::SetText(int id, const wxString& text)
{
    m_texts[id] = text;
}
