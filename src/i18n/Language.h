#pragma once

#include <wx/string.h>

#include <map>

class LanguageManager;

// One interface language: a table from text number to the text shown.
class Language {
public:
    virtual ~Language() = default;

    // Makes this the language the manager's appliers use.
    virtual void MakeCurrent(LanguageManager& manager);
    // The text of a number; empty for a number the table does not hold.
    virtual wxString GetText(int id);
};

// The two languages differ only in where their texts come from (the English
// ones are built in, the Chinese ones read from the language file), so they
// share one table-holding implementation.
class TableLanguage : public Language {
public:
    void MakeCurrent(LanguageManager& manager) override;
    wxString GetText(int id) override;
    void SetText(int id, const wxString& text);

private:
    std::map<int, wxString> m_texts;
};

class ChineseLanguage : public TableLanguage {};

class EnglishLanguage : public TableLanguage {};
