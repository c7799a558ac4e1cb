#pragma once

#include <wx/string.h>

#include <map>
#include <string>
#include <unordered_set>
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

    // `present` (names as a reader lists them, in any order) put in the order
    // of `inText`: names that match one there (ignoring case) in its order,
    // then the rest as they came. Linear in the number of names.
    static std::vector<wxString> InTextOrder(std::vector<wxString> present,
                                             const std::vector<wxString>& inText);

private:
    void AddGroupLine(const wxString& line, size_t start);
    void AddEntryLine(const wxString& line, size_t start);

    struct GroupEntries {
        std::vector<wxString> names;
        // The names in lower case, so that telling a new name from a known
        // one takes the same time however many the group has.
        std::unordered_set<std::wstring> known;
    };

    wxString m_currentGroup = "/";
    std::map<wxString, GroupEntries> m_entriesByGroup;
};
