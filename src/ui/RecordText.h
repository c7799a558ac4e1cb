#pragma once

#include <wx/string.h>

#include <string>

// The job's texts are UTF-8, as its configuration file is, whatever the
// process locale: a path or name the user typed survives a save and reload.
inline std::string ToRecordText(const wxString& text)
{
    return text.utf8_string();
}

inline wxString FromRecordText(const std::string& text)
{
    return wxString::FromUTF8(text);
}
