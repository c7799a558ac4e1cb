#include "catalogue/PlainProductList.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What isspace() takes for blank in ASCII, as wxFileConfig skips and trims.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match ignoring case. The text's own bytes are the keys, so telling a
// new name from a known one copies nothing.
struct NoCaseHash {
    size_t operator()(std::string_view text) const
    {
        size_t hash = 14695981039346656037u; // FNV-1a
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211u;
        return hash;
    }
};

struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const
    {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
    }
};

using TextPair = std::pair<std::string_view, std::string_view>;

// One group's entries: names as first spelled, in order of first
// appearance, each with its last value.
class PlainGroup {
public:
    void Add(std::string_view name, std::string_view value)
    {
        const auto [found, added] = m_indexOfName.emplace(name, m_entries.size());
        if (added)
            m_entries.emplace_back(name, value);
        else
            m_entries[found->second].second = value;
    }

    const std::vector<TextPair>& Entries() const { return m_entries; }

private:
    std::vector<TextPair> m_entries;
    std::unordered_map<std::string_view, size_t, NoCaseHash, NoCaseEqual> m_indexOfName;
};

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The device names of an entry's value: the pieces between spaces, each
// trimmed, leaving out any that names a description file ("XY123.dvc").
void NamePieces(std::string_view value, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    value = Trimmed(value);
    size_t start = 0;
    while (start < value.size()) {
        if (value[start] == ' ') {
            ++start;
            continue;
        }
        const size_t stop = std::min(value.find(' ', start), value.size());
        const std::string_view piece = value.substr(start, stop - start);
        if (piece.find(".dvc") == std::string_view::npos)
            pieces.push_back(Trimmed(piece));
        start = stop;
    }
}

// Makes the list's strings in place from ASCII: wxString has no move, and a
// string copied into its place would cost a second allocation.
class WideText {
public:
    void Assign(wxString& target, std::string_view text, std::string_view suffix = {})
    {
        m_wide.assign(text.begin(), text.end());
        m_wide.append(suffix.begin(), suffix.end());
        target.assign(m_wide.data(), m_wide.size());
    }

private:
    std::wstring m_wide;
};

class PlainListReader {
public:
    // False as soon as the text leaves what the plain rules cover.
    bool Read(std::string_view text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t stop = start;
            while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r')
                ++stop;
            if (!ReadLine(text.substr(start, stop - start)))
                return false;
            start = stop + 1;
        }
        return true;
    }

    void Fill(DeviceList& list)
    {
        list = DeviceList();
        list.items.resize(m_items.Entries().size());
        for (size_t index = 0; index < list.items.size(); ++index) {
            const auto& [stem, value] = m_items.Entries()[index];
            DeviceItem& item = list.items[index];
            m_wide.Assign(item.stem, stem);
            m_wide.Assign(item.fileName, stem, ".dvc");
            NamePieces(value, m_pieces);
            item.names.resize(m_pieces.size());
            for (size_t piece = 0; piece < m_pieces.size(); ++piece)
                m_wide.Assign(item.names[piece], m_pieces[piece]);
        }
        // The family's keys count only as spelt first, exactly.
        for (const auto& [name, value] : m_family.Entries()) {
            if (name == "Version")
                m_wide.Assign(list.version, value);
            else if (name == "Family")
                m_wide.Assign(list.family, value);
        }
    }

private:
    bool ReadLine(std::string_view line)
    {
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        if (start == line.size() || line[start] == ';' || line[start] == '#')
            return true;
        if (line.find_first_of("\\\"") != std::string_view::npos)
            return false;
        if (line[start] == '[')
            return ReadHeader(line.substr(start + 1));
        return ReadEntry(line.substr(start));
    }

    // A header without its closing bracket is no header and is skipped.
    bool ReadHeader(std::string_view rest)
    {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return true;
        const std::string_view name = rest.substr(0, close);
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
            return false;
        const NoCaseEqual equal;
        m_current = equal(name, "Device_List")           ? &m_items
                    : equal(name, "Device_Descriptions") ? &m_family
                                                         : nullptr;
        return true;
    }

    // A line without '=' and an entry without a name are skipped.
    bool ReadEntry(std::string_view line)
    {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return true;
        std::string_view name = line.substr(0, equals);
        while (!name.empty() && IsBlank(name.back()))
            name.remove_suffix(1);
        if (name.empty())
            return true;
        // '!' marks an entry that later lines cannot change; a '/' in a name
        // reads as a path when the value is looked up.
        if (name.front() == '!' || name.find('/') != std::string_view::npos)
            return false;
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && IsBlank(value.front()))
            value.remove_prefix(1);
        if (m_current)
            m_current->Add(name, value);
        return true;
    }

    PlainGroup m_items;
    PlainGroup m_family;
    PlainGroup* m_current = nullptr;
    WideText m_wide;
    std::vector<std::string_view> m_pieces;
};

// No byte-order mark (a UTF-32 one starts with NUL bytes), no other encoding
// to find, no NUL ending the text early.
bool IsPlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool ReadPlainProductList(const std::string& bytes, DeviceList& list)
{
    const std::string_view text(bytes);
    if (!IsPlainAscii(text))
        return false;
    PlainListReader reader;
    if (!reader.Read(text))
        return false;
    reader.Fill(list);
    return true;
}
