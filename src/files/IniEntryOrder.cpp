#include "IniEntryOrder.h"

#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// Drops the escaping backslashes of a name written in the file.
wxString UnescapeName(const wxString& text)
{
    wxString name;
    for (size_t index = 0; index < text.length(); ++index) {
        if (text[index] == '\\' && ++index == text.length())
            break;
        name += text[index];
    }
    return name;
}

bool IsBlank(wxUniChar c)
{
    // By code point: wxUniChar's comparisons with different characters all
    // look the same to the static analysis.
    const wxUniChar::value_type value = c.GetValue();
    return value == ' ' || value == '\t' || value == '\r' || value == '\n' || value == '\v' ||
           value == '\f';
}

// Where the part of `line` from `start` ends at an unescaped `stop`, or npos.
size_t FindUnescaped(const wxString& line, size_t start, wxUniChar stop)
{
    for (size_t index = start; index < line.length(); ++index) {
        if (line[index] == '\\')
            ++index;
        else if (line[index] == stop)
            return index;
    }
    return wxString::npos;
}

} // namespace

void IniEntryOrder::AddLine(const wxString& line)
{
    size_t start = 0;
    while (start < line.length() && IsBlank(line[start]))
        ++start;
    if (start == line.length() || line[start] == ';' || line[start] == '#')
        return;
    if (line[start] == '[')
        AddGroupLine(line, start);
    else
        AddEntryLine(line, start);
}

void IniEntryOrder::AddGroupLine(const wxString& line, size_t start)
{
    const size_t end = FindUnescaped(line, start + 1, ']');
    // wxFileConfig skips a group line without its bracket, so entries after it
    // stay in the group before.
    if (end == wxString::npos)
        return;
    m_currentGroup = GroupKey("/" + UnescapeName(line.substr(start + 1, end - start - 1)));
}

void IniEntryOrder::AddEntryLine(const wxString& line, size_t start)
{
    const size_t equals = FindUnescaped(line, start, '=');
    if (equals == wxString::npos)
        return;
    wxString written = line.substr(start, equals - start);
    written.Trim(true);
    const wxString name = UnescapeName(written);
    std::vector<wxString>& names = m_entriesByGroup[m_currentGroup];
    const bool known = std::any_of(names.begin(), names.end(), [&](const wxString& seen) {
        return seen.IsSameAs(name, false);
    });
    if (!known)
        names.push_back(name);
}

std::vector<wxString> IniEntryOrder::EntryNames(const wxString& groupPath) const
{
    const auto found = m_entriesByGroup.find(GroupKey(groupPath));
    return found == m_entriesByGroup.end() ? std::vector<wxString>() : found->second;
}

wxString IniEntryOrder::GroupKey(const wxString& groupPath)
{
    wxString key;
    wxStringTokenizer parts(groupPath, "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
        key += "/" + parts.GetNextToken();
    return key.empty() ? wxString("/") : key.Lower();
}
