#include "settings/IniText.h"

#include <wx/convauto.h>
#include <wx/crt.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <map>

namespace {

// wxFileConfig asserts on two kinds of line it otherwise skips or merges, and
// the application would show each assertion as a dialog: a group header for a
// group that already had one, and an entry without a name. So the text is put
// in order before wxFileConfig sees it: every group once, under one header,
// with all its entries in the order they came; nameless entries, comments and
// lines that are no INI are left out. Headers are read by wxFileConfig's rules,
// so the groups and entries it ends up with are those it would have made of
// the text as written.

// A group header's path as wxFileConfig splits it (wxSplitPath): parts
// between slashes, empty ones dropped, ".." removing the part before, "."
// alone ignored.
std::vector<wxString> SplitGroupPath(const wxString& path)
{
    std::vector<wxString> parts;
    wxString current;
    for (size_t index = 0;; ++index) {
        if (index == path.length() || path[index] == '/') {
            if (current == "..") {
                if (!parts.empty())
                    parts.pop_back();
                current.clear();
            } else if (current != "." && !current.empty()) {
                parts.push_back(current);
                current.clear();
            }
            if (index == path.length())
                return parts;
        } else {
            current += path[index];
        }
    }
}

// Drops the escaping backslashes, as wxFileConfig does with names.
wxString Unescape(const wxString& text)
{
    wxString result;
    for (size_t index = 0; index < text.length(); ++index) {
        if (text[index] == '\\' && ++index == text.length())
            break;
        result += text[index];
    }
    return result;
}

size_t SkipBlanks(const wxString& line)
{
    size_t index = 0;
    while (index < line.length() && wxIsspace(line[index]))
        ++index;
    return index;
}

// The parts of a group header line ("[Design_Option/Description]"); false
// when the line is no header or lacks its closing bracket.
bool ReadHeader(const wxString& line, std::vector<wxString>& parts)
{
    const size_t open = SkipBlanks(line);
    if (open == line.length() || line[open] != '[')
        return false;
    for (size_t index = open + 1; index < line.length(); ++index) {
        if (line[index] == '\\') {
            ++index;
        } else if (line[index] == ']') {
            parts = SplitGroupPath(Unescape(line.substr(open + 1, index - open - 1)));
            return true;
        }
    }
    return false;
}

// Whether a line is an entry with a name: text up to the first '=' not
// escaped by a backslash, not blank. `name` receives the name in lower case.
bool IsNamedEntry(const wxString& line, wxString& name)
{
    size_t index = SkipBlanks(line);
    if (index == line.length() || wxString(";#[").find(line[index]) != wxString::npos)
        return false;
    name.clear();
    for (; index < line.length(); ++index) {
        if (line[index] == '\\') {
            if (++index == line.length())
                return false;
        } else if (line[index] == '=') {
            name.Trim(true).Trim(false);
            name.MakeLower();
            return !name.empty();
        }
        name += line[index];
    }
    return false;
}

// The header a group is written back under: its parts, escaped again.
wxString HeaderLine(const std::vector<wxString>& parts)
{
    wxString header = "[";
    for (size_t index = 0; index < parts.size(); ++index) {
        wxString part = parts[index];
        part.Replace("\\", "\\\\");
        part.Replace("]", "\\]");
        header << (index ? "/" : "") << part;
    }
    return header + "]";
}

// The UTF-16 decoder passes a lone surrogate through as a character of its
// own, which no UTF-8 can hold: turned back into bytes, such a text asserts
// and comes out empty. Each one becomes U+FFFD, as a broken UTF-8 sequence
// would.
void ReplaceLoneSurrogates(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 code = static_cast<wxUint32>((*it).GetValue());
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            *it = wxUniChar(0xFFFD);
    }
}

// The text's lines as wxFileConfig splits them: at CR, LF or CR LF, up to the
// first NUL character. The encoding is found as for settings files.
std::vector<wxString> SplitLines(const std::string& bytes)
{
    wxString text(bytes.data(), wxConvAuto(), bytes.size());
    ReplaceLoneSurrogates(text);
    const size_t end = text.find(wxUniChar(0));
    if (end != wxString::npos)
        text.Truncate(end);
    std::vector<wxString> lines;
    size_t start = 0;
    while (start < text.length()) {
        size_t stop = start;
        while (stop < text.length() && text[stop] != '\n' && text[stop] != '\r')
            ++stop;
        lines.push_back(text.substr(start, stop - start));
        if (stop + 1 < text.length() && text[stop] == '\r' && text[stop + 1] == '\n')
            ++stop;
        start = stop + 1;
    }
    return lines;
}

struct Entry {
    std::wstring key; // the name in lower case
    wxString line;
};

struct Group {
    wxString header; // empty for the entries before any header
    std::vector<Entry> entries;
};

// Every group once, in order of first appearance, with its entry lines in
// text order; the entries before any header (or under a header naming the
// root) first.
std::vector<Group> GroupedLines(const std::string& bytes)
{
    std::vector<Group> groups(1);
    std::map<wxString, size_t> groupOfKey{{wxString(), 0}};
    size_t current = 0;
    wxString name;
    for (const wxString& line : SplitLines(bytes)) {
        std::vector<wxString> parts;
        if (ReadHeader(line, parts)) {
            wxString key;
            for (const wxString& part : parts)
                key << "/" << part.Lower();
            const auto [found, added] = groupOfKey.emplace(key, groups.size());
            if (added)
                groups.push_back({HeaderLine(parts), {}});
            current = found->second;
        } else if (IsNamedEntry(line, name)) {
            groups[current].entries.push_back({name.ToStdWstring(), line});
        }
    }
    return groups;
}

std::vector<wxString> EntriesOfCurrentGroup(const wxFileConfig& config)
{
    std::vector<wxString> names;
    wxString name;
    long cookie = 0;
    bool more = config.GetFirstEntry(name, cookie);
    for (; more; more = config.GetNextEntry(name, cookie))
        names.push_back(name);
    return names;
}

} // namespace

IniText::IniText(const std::string& bytes)
{
    // Both wxFileConfig and the entry order read the same lines, decoded
    // once; wxFileConfig gets them back as UTF-8. wxFileConfig keeps a group's
    // entries in an array sorted by name and inserts each line's entry in its
    // place, which costs time in proportion to the entries after it; handed
    // the entries in name order, it adds each at the end. A stable sort keeps
    // repeated names in text order, so the last value still wins.
    wxString usable;
    for (Group& group : GroupedLines(bytes)) {
        if (!group.header.empty()) {
            m_entryOrder.AddLine(group.header);
            usable << group.header << '\n';
        }
        for (const Entry& entry : group.entries)
            m_entryOrder.AddLine(entry.line);
        std::stable_sort(group.entries.begin(), group.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        for (const Entry& entry : group.entries)
            usable << entry.line << '\n';
    }
    // wxFileConfig complains about odd lines through the log, which the
    // application would show as dialogs; a description reports nothing.
    wxLogNull quiet;
    const wxScopedCharBuffer utf8 = usable.utf8_str();
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    m_config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    // Values are data; a '$' or '%' in them names no environment variable.
    m_config->SetExpandEnvVars(false);
}

IniText::~IniText() = default;

std::vector<wxString> IniText::GetEntryNames(const wxString& groupPath) const
{
    wxLogNull quiet;
    const wxString group = IniEntryOrder::GroupKey(groupPath);
    if (!m_config->HasGroup(group))
        return {};
    m_config->SetPath(group);
    std::vector<wxString> present = EntriesOfCurrentGroup(*m_config);
    m_config->SetPath("/");

    // wxFileConfig lists its entries sorted by name; the text's order is the
    // one the formats rely on.
    return IniEntryOrder::InTextOrder(std::move(present), m_entryOrder.EntryNames(group));
}

wxString IniText::ReadText(const wxString& key) const
{
    wxLogNull quiet;
    return m_config->Read(key, wxString());
}
