#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

// The order in which entries appear in INI text, group by group. wxFileConfig
// keeps its entries sorted by name and says nothing about their lines, so the
// settings files read their text a second time for this. Lines are taken apart
// by wxFileConfig's own rules: comments start with ';' or '#', a group line is
// "[path]", an entry line is "name = value", a backslash escapes the next
// character of a name, and group and entry names match ignoring case.
class IniEntryOrder {
public:
    void AddLine(const wxString& line);

    // The names of the group's entries as first spelled, in order of first
    // appearance; empty for a group without entries or not in the text.
    std::vector<wxString> EntryNames(const wxString& groupPath) const;

    // The key under which a group path is filed: absolute, without empty
    // parts, in lower case.
    static wxString GroupKey(const wxString& groupPath);

private:
    void AddGroupLine(const wxString& line, size_t start);
    void AddEntryLine(const wxString& line, size_t start);

    wxString m_currentGroup = "/";
    std::map<wxString, std::vector<wxString>> m_entriesByGroup;
};
