#include "ConfigDataScan.h"

#include <algorithm>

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
    void Seek(size_t position) { m_at = position; }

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
// Counted first, so the member list is allocated once: growing it would copy
// millions of members and touch twice the memory.
bool ScanSection(Scanner& scanner, ScannedDataSection& section, bool countOnly, size_t& count)
{
    const auto Offset = [&section](std::string_view part) {
        return static_cast<uint32_t>(part.data() - section.text.data());
    };
    count = 0;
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
        ++count;
        if (!countOnly)
            section.members.push_back({Offset(name), static_cast<uint32_t>(name.size()),
                                       Offset(value), static_cast<uint32_t>(value.size())});
        scanner.SkipSpace();
        if (scanner.Take('}'))
            break;
        if (!scanner.Take(','))
            return false;
    }
    section.end = scanner.Position();
    return true;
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
            // A section named twice: the reader's rule (the last wins) decides.
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return false;
            seen.push_back(name);
            if (scanner.Peek() == '{') {
                ScannedDataSection& section = sections.emplace_back();
                section.name = name;
                section.text = text;
                const size_t start = scanner.Position();
                size_t count = 0;
                if (!ScanSection(scanner, section, true, count))
                    return false;
                section.members.reserve(count);
                scanner.Seek(start);
                if (!ScanSection(scanner, section, false, count))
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
