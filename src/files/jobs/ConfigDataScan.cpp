#include "jobs/ConfigDataScan.h"

#include <algorithm>
#include <cstring>

namespace {

// The characters a plain string holds: printable ASCII but its quote and
// escape. A large section is millions of strings, so each character is one
// lookup.
struct PlainCharacters {
    bool inside[256];
    constexpr PlainCharacters() : inside{}
    {
        for (int c = 0x20; c < 0x7F; ++c)
            inside[c] = c != '"' && c != '\\';
    }
};
constexpr PlainCharacters kPlain;

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    void SkipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++m_at;
        return true;
    }
    size_t Position() const { return m_at; }

    // A string of printable ASCII without escapes: its text is its value.
    bool PlainString(std::string_view& value)
    {
        if (!Take('"'))
            return false;
        const size_t begin = m_at;
        const auto* text = reinterpret_cast<const unsigned char*>(m_text.data());
        const size_t size = m_text.size();
        while (m_at < size && kPlain.inside[text[m_at]])
            ++m_at;
        if (m_at >= size || text[m_at] != '"')
            return false;
        value = m_text.substr(begin, m_at - begin);
        ++m_at;
        return true;
    }

    // Passes over any value that holds no comment, checking only that its
    // brackets and strings close; the JSON reader checks the rest.
    bool SkipValue()
    {
        std::vector<char> open;
        do {
            SkipSpace();
            if (AtEnd())
                return false;
            const char c = m_text[m_at];
            if (c == '/')
                return false;
            if (c == '"') {
                if (!SkipString())
                    return false;
            } else if (c == '{' || c == '[') {
                open.push_back(c == '{' ? '}' : ']');
                ++m_at;
            } else if (c == '}' || c == ']') {
                if (open.empty() || open.back() != c)
                    return false;
                open.pop_back();
                ++m_at;
            } else {
                ++m_at;
            }
        } while (!open.empty() || !AtValueEnd());
        return true;
    }

private:
    bool SkipString()
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return true;
        }
        return false;
    }

    // After a scalar or a closed bracket at the top of a member's value.
    bool AtValueEnd()
    {
        SkipSpace();
        return AtEnd() || Peek() == ',' || Peek() == '}';
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// The members of a data section, all plain strings; false for anything else.
// The caller reserves the member list from CountMembers first: growing it
// would copy millions of members and touch twice the memory.
bool ScanSection(Scanner& scanner, ScannedDataSection& section)
{
    const auto Offset = [&section](std::string_view part) {
        return static_cast<uint32_t>(part.data() - section.text.data());
    };
    section.begin = scanner.Position();
    if (!scanner.Take('{'))
        return false;
    scanner.SkipSpace();
    if (scanner.Take('}')) {
        section.end = scanner.Position();
        return true;
    }
    for (;;) {
        std::string_view name, value;
        scanner.SkipSpace();
        if (!scanner.PlainString(name))
            return false;
        scanner.SkipSpace();
        if (!scanner.Take(':'))
            return false;
        scanner.SkipSpace();
        if (!scanner.PlainString(value))
            return false;
        section.members.push_back({Offset(name), static_cast<uint32_t>(name.size()), Offset(value),
                                   static_cast<uint32_t>(value.size())});
        scanner.SkipSpace();
        if (scanner.Take('}'))
            break;
        if (!scanner.Take(','))
            return false;
    }
    section.end = scanner.Position();
    return true;
}

// About the number of members of the section opening at `at`, for reserving
// room: the strings counted in pairs, up to the brace that closes the
// section. Only a reservation rests on it (the scan proper checks every
// character), so it may skip lightly: memchr finds each string's end.
size_t CountMembers(std::string_view text, size_t at)
{
    size_t strings = 0;
    const char* const end = text.data() + text.size();
    const char* p = text.data() + at + 1;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            const void* close = std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1));
            if (close == nullptr)
                break;
            ++strings;
            p = static_cast<const char*>(close) + 1;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':' || c == ',') {
            ++p;
        } else {
            break;
        }
    }
    return strings / 2;
}

} // namespace

bool ScanDataSections(std::string_view text, const std::vector<std::string_view>& names,
                      std::vector<ScannedDataSection>& sections)
{
    sections.clear();
    // Places in the text are 32-bit; a larger text goes to the JSON reader.
    if (text.size() > UINT32_MAX)
        return false;
    Scanner scanner(text);
    scanner.SkipSpace();
    if (!scanner.Take('{'))
        return false;
    scanner.SkipSpace();
    if (scanner.Take('}'))
        return true;
    std::vector<std::string_view> seen;
    for (;;) {
        std::string_view name;
        scanner.SkipSpace();
        if (!scanner.PlainString(name))
            return false;
        scanner.SkipSpace();
        if (!scanner.Take(':'))
            return false;
        scanner.SkipSpace();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            // A section named twice: the JSON reader words the fault.
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return false;
            seen.push_back(name);
            if (scanner.Peek() == '{') {
                ScannedDataSection& section = sections.emplace_back();
                section.name = name;
                section.text = text;
                section.members.reserve(CountMembers(text, scanner.Position()));
                if (!ScanSection(scanner, section))
                    return false;
            } else if (!scanner.SkipValue()) {
                return false;
            }
        } else if (!scanner.SkipValue()) {
            return false;
        }
        scanner.SkipSpace();
        if (scanner.Take('}'))
            break;
        if (!scanner.Take(','))
            return false;
        scanner.SkipSpace();
        if (scanner.Peek() == '}')
            return false; // a trailing comma: the reader's own rules
    }
    scanner.SkipSpace();
    return scanner.AtEnd();
}
