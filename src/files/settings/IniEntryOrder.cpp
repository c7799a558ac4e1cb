/*
 * Files entry names by group from INI text fed one line at a time, then uses such a list to
 * reorder the names a reader found. A group line moves the current group and the entry lines after
 * it are filed there, so lines must be added in text order. Group lines and lookups both go
 * through GroupKey, so letter case and extra slashes do not matter.
 */
#include "settings/IniEntryOrder.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <unordered_map>

namespace {

// Drops the escaping backslashes of a name written in the file.
wxString UnescapeName(const wxString& text)
{
    wxString name;
    for (size_t index = 0; index < text.length(); ++index) {
        // The increment steps onto the escaped character, which is then taken as it is: two
        // backslashes give one, and a single one ending the text is dropped.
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
        // Jumping over the escaped character keeps it from ending the name: in "a\=b=1" the search
        // for '=' returns 4, not 2.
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
    GroupEntries& group = m_entriesByGroup[m_currentGroup];
    // The set tests, the list keeps the order: after "Baud=1", a later "baud=2" adds nothing, so
    // the first spelling and place stay.
    if (group.known.insert(name.Lower().ToStdWstring()).second)
        group.names.push_back(name);
}

std::vector<wxString> IniEntryOrder::EntryNames(const wxString& groupPath) const
{
    const auto found = m_entriesByGroup.find(GroupKey(groupPath));
    return found == m_entriesByGroup.end() ? std::vector<wxString>() : found->second.names;
}

std::vector<wxString> IniEntryOrder::InTextOrder(std::vector<wxString> present,
                                                 const std::vector<wxString>& inText)
{
    std::unordered_map<std::wstring, size_t> indexOfName;
    indexOfName.reserve(present.size());
    for (size_t index = 0; index < present.size(); ++index)
        indexOfName.emplace(present[index].Lower().ToStdWstring(), index);
    std::vector<bool> taken(present.size(), false);
    std::vector<wxString> ordered;
    ordered.reserve(present.size());
    for (const wxString& name : inText) {
        const auto found = indexOfName.find(name.Lower().ToStdWstring());
        // Skips names that `present` lacks and repeats already placed. With Alpha, Beta, Gamma
        // present and gamma, x, alpha in the text, the result is Gamma, Alpha, Beta, spelled as in
        // `present`.
        if (found == indexOfName.end() || taken[found->second])
            continue;
        taken[found->second] = true;
        ordered.push_back(present[found->second]);
    }
    for (size_t index = 0; index < present.size(); ++index)
        if (!taken[index])
            ordered.push_back(std::move(present[index]));
    return ordered;
}

wxString IniEntryOrder::GroupKey(const wxString& groupPath)
{
    wxString key;
    // wxTOKEN_STRTOK yields no empty tokens, so "//Device_List/" becomes "/device_list". An empty
    // path gives "/", the group current before any header.
    wxStringTokenizer parts(groupPath, "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
        key += "/" + parts.GetNextToken();
    return key.empty() ? wxString("/") : key.Lower();
}
