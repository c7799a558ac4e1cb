#pragma once

#include "settings/IniEntryOrder.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxFileConfig;

// INI text read from memory by wxFileConfig's rules, with the same questions a
// settings file answers (AppInitFile). For text the program only reads and
// has to transform first: a device description is unscrambled in memory, so
// that no plain copy is ever written beside it. Not shared between threads:
// readers build one, take what they need and drop it.
class IniText {
public:
    // The encoding is found from the text as for settings files: a byte-order
    // mark, else UTF-8, else ISO-8859-1. Like wxFileConfig, reading stops at
    // a NUL character.
    explicit IniText(const std::string& bytes);
    ~IniText();
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;

    // The names of the group's own entries in text order; empty for a missing
    // group.
    std::vector<wxString> GetEntryNames(const wxString& groupPath) const;
    // The value under a full key; empty when absent. Keys match ignoring case.
    wxString ReadText(const wxString& key) const;

private:
    std::unique_ptr<wxFileConfig> m_config;
    IniEntryOrder m_entryOrder;
};
