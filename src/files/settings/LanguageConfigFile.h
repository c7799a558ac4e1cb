#pragma once

#include "AppFile.h"

#include <wx/string.h>

#include <memory>
#include <mutex>
#include <vector>

class IniText;

// The language file "app/language.mo": INI text whose sections name areas of
// the interface, whose keys are the English texts and whose values are the
// Chinese ones. The program only reads it, once, when the language manager
// comes into being. It is read from memory through IniText rather than
// opened by wxFileConfig, because a repeated section or a nameless key would
// otherwise raise assertions, and the file is shipped text anyone may edit.
// The encoding is found from the text: a byte-order mark (UTF-8 or UTF-16),
// else UTF-8, else ISO-8859-1.
class LanguageConfigFile : public AppFile {
public:
    // A missing or unreadable file reads as a file without sections.
    explicit LanguageConfigFile(const wxString& path);
    ~LanguageConfigFile() override;

    // Reading happened at construction; true when the file could be read.
    bool Load(const wxString& path) override;
    bool IsOk() const override;

    // The value under a full key ("/Menu_File/New Config"); empty when the
    // file, the section or the key is missing. Keys match ignoring case.
    wxString ReadText(const wxString& key) const;
    // The section's keys in file order; empty for a missing section.
    std::vector<wxString> GetEntryNames(const wxString& groupPath) const;

private:
    bool m_read = false;
    // IniText moves its current group even to read a value.
    mutable std::mutex m_textMutex;
    std::unique_ptr<IniText> m_text;
};
