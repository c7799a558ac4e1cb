#include "jobs/ConfigDataStream.h"

#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"
#include "rows/RowList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Large enough for any member a save writes (a row of 16 or 32 bytes is a
// few dozen characters); a longer member sends the file the thorough way.
constexpr size_t kWindowBytes = 1024 * 1024;

// Every character's value as an upper-case hexadecimal digit, or -1.
struct UpperDigits {
    int8_t value[256];
    constexpr UpperDigits() : value{}
    {
        for (int c = 0; c < 256; ++c)
            value[c] = -1;
        for (int c = 0; c < 10; ++c)
            value['0' + c] = static_cast<int8_t>(c);
        for (int c = 0; c < 6; ++c)
            value['A' + c] = static_cast<int8_t>(10 + c);
    }
};
constexpr UpperDigits kDigits;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text the bytes of a line make, decoded into `out`: pairs of upper-case
// digits only.
bool DecodeBytes(const char* text, size_t pairs, uint8_t* out)
{
    const auto* digits = reinterpret_cast<const unsigned char*>(text);
    int bad = 0;
    for (size_t i = 0; i < pairs; ++i) {
        // The table's -1 for "no digit" is meant to stay negative.
        // NOLINTBEGIN(bugprone-signed-char-misuse)
        const int high = kDigits.value[digits[2 * i]];
        const int low = kDigits.value[digits[2 * i + 1]];
        // NOLINTEND(bugprone-signed-char-misuse)
        bad |= high | low;
        // A digit that is not one is -1: masked, so the shift stays defined.
        out[i] = static_cast<uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
    }
    return bad >= 0;
}

// "0x" and eight upper-case digits.
bool DecodeAddress(const char* text, size_t length, uint32_t& value)
{
    if (length != 10 || text[0] != '0' || text[1] != 'x')
        return false;
    uint32_t result = 0;
    int bad = 0;
    for (size_t i = 2; i < 10; ++i) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): -1 for "no digit" stays negative.
        const int digit = kDigits.value[static_cast<unsigned char>(text[i])];
        bad |= digit;
        result = result << 4 | static_cast<uint32_t>(digit & 0x0F);
    }
    value = result;
    return bad >= 0;
}

// The lines of one data section as they come, in whatever order the file
// names them. Most lines are as long as the first one met, so each goes
// straight to the place it has when all are (line times that length); the
// others wait aside until the section ends and the true places are known.
class SectionLines {
public:
    explicit SectionLines(uint64_t fileSize)
        : m_lineLimit(fileSize / 16 + 1), m_byteLimit(fileSize / 2)
    {
        // A saved line of 16 bytes takes about 90 characters. Room is not
        // taken for the worst case: the allocator hands memory that large
        // fresh from the system every time, and fresh pages are most of a
        // load's cost; a list that outgrows this grows as lists do.
        m_rows.reserve(static_cast<size_t>(fileSize / 64));
    }

    bool Address(size_t line, const char* text, size_t length)
    {
        uint32_t value = 0;
        if (!DecodeAddress(text, length, value) || !Claim(line, kAddressSeen))
            return false;
        m_rows[line].address = value;
        return true;
    }

    bool Data(size_t line, const char* text, size_t length)
    {
        if (length % 2 != 0 || !Claim(line, kDataSeen))
            return false;
        const size_t count = length / 2;
        if (!m_lineLengthKnown) {
            m_lineLength = count;
            m_lineLengthKnown = true;
            // A save writes every address before the first data, so the
            // lines are all known here: room for them at this length.
            if (m_rows.size() * count <= m_byteLimit)
                m_bytes.reserve(m_rows.size() * count);
        }
        m_rows[line].end |= static_cast<uint32_t>(count);
        uint8_t* out = nullptr;
        if (count == m_lineLength && (line + 1) * count <= m_byteLimit) {
            if (m_bytes.size() < (line + 1) * count)
                m_bytes.resize((line + 1) * count);
            out = m_bytes.data() + line * count;
        } else {
            if (m_asideBytes.size() + count > m_byteLimit)
                return false;
            m_aside.push_back({static_cast<uint32_t>(line), m_asideBytes.size()});
            m_asideBytes.resize(m_asideBytes.size() + count);
            out = m_asideBytes.data() + m_aside.back().at;
        }
        return DecodeBytes(text, count, out);
    }

    // Exactly lines 0 to n-1, each with both members: then the rows.
    bool Finish(SharedRows& rows)
    {
        if (m_members != 2 * m_rows.size())
            return false;
        uint64_t end = 0;
        for (RowList::Entry& row : m_rows) {
            end += row.end & kLengthBits;
            row.end = static_cast<uint32_t>(end);
        }
        if (end > UINT32_MAX)
            return false;
        LayOut(static_cast<size_t>(end));
        RowListBuilder builder;
        builder.Adopt(std::move(m_bytes), std::move(m_rows));
        rows = builder.Build();
        return true;
    }

private:
    // Until Finish, a row's end holds its length and which of its members
    // were met; a member is far shorter than the bits left for the length.
    static constexpr uint32_t kAddressSeen = 1u << 31;
    static constexpr uint32_t kDataSeen = 1u << 30;
    static constexpr uint32_t kLengthBits = kDataSeen - 1;

    struct Aside {
        uint32_t line;
        size_t at;
    };

    // A member of a line not given before.
    bool Claim(size_t line, uint32_t member)
    {
        if (line >= m_lineLimit)
            return false;
        if (line >= m_rows.size())
            m_rows.resize(line + 1, RowList::Entry{0, 0});
        if ((m_rows[line].end & member) != 0)
            return false;
        m_rows[line].end |= member;
        ++m_members;
        return true;
    }

    size_t Begin(size_t line) const { return line == 0 ? 0 : m_rows[line - 1].end; }

    // Moves lines set aside to their places. Only a last line shorter than
    // the others is usual (an image whose size is not a multiple of the line
    // length): it fits its own place. Anything else is laid out anew.
    void LayOut(size_t total)
    {
        if (m_aside.empty()) {
            m_bytes.resize(total);
            return;
        }
        const size_t last = m_rows.size() - 1;
        if (m_aside.size() == 1 && m_aside[0].line == last && Begin(last) <= m_bytes.size()) {
            m_bytes.resize(total);
            std::memcpy(m_bytes.data() + Begin(last), m_asideBytes.data() + m_aside[0].at,
                        total - Begin(last));
            return;
        }
        std::sort(m_aside.begin(), m_aside.end(),
                  [](const Aside& a, const Aside& b) { return a.line < b.line; });
        std::vector<uint8_t> bytes(total);
        auto aside = m_aside.begin();
        for (size_t line = 0; line < m_rows.size(); ++line) {
            const size_t length = m_rows[line].end - Begin(line);
            const uint8_t* from = nullptr;
            if (aside != m_aside.end() && aside->line == line)
                from = m_asideBytes.data() + (aside++)->at;
            else
                from = m_bytes.data() + line * m_lineLength;
            if (length > 0)
                std::memcpy(bytes.data() + Begin(line), from, length);
        }
        m_bytes = std::move(bytes);
    }

    const size_t m_lineLimit;
    const size_t m_byteLimit;
    std::vector<RowList::Entry> m_rows;
    size_t m_members = 0;
    std::vector<uint8_t> m_bytes;
    size_t m_lineLength = 0;
    bool m_lineLengthKnown = false;
    std::vector<Aside> m_aside;
    std::vector<uint8_t> m_asideBytes;
};

// The line a member's name gives: "Address" or "Data" and the number as
// std::to_string writes it.
bool LineOfName(const char* name, size_t length, bool& isAddress, size_t& line)
{
    constexpr std::string_view kAddress = "Address", kData = "Data";
    const std::string_view text(name, length);
    size_t digits = 0;
    if (text.substr(0, kAddress.size()) == kAddress) {
        isAddress = true;
        digits = kAddress.size();
    } else if (text.substr(0, kData.size()) == kData) {
        isAddress = false;
        digits = kData.size();
    } else {
        return false;
    }
    const size_t count = length - digits;
    // Nineteen digits cannot overflow; no file holds that many lines anyway.
    if (count == 0 || count > 18 || (count > 1 && text[digits] == '0'))
        return false;
    size_t value = 0;
    for (size_t i = digits; i < length; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    line = value;
    return true;
}

// The file read through a window, the top level copied into `rest` as it
// passes, data sections read into rows.
class ConfigStream {
public:
    ConfigStream(ImageFileStream& file, std::string& rest)
        : m_file(file), m_reader(file, kWindowBytes), m_rest(rest)
    {
    }

    StreamedConfig Read(PreparedDataSections& prepared)
    {
        const bool taken = ReadDocument(prepared);
        if (m_reader.HasReadError())
            return StreamedConfig::Unreadable;
        return taken ? StreamedConfig::Read : StreamedConfig::NotTaken;
    }

private:
    bool Fill(size_t count) { return m_reader.Available() >= count || m_reader.Ensure(count); }
    // The next character, or '\0' at the end.
    char Peek() { return Fill(1) ? *m_reader.Data() : '\0'; }
    // Passes over `count` characters, copying them to the rest unless inside
    // a section.
    void Pass(size_t count)
    {
        if (m_copying)
            m_rest.append(m_reader.Data(), count);
        m_reader.Skip(count);
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        Pass(1);
        return true;
    }
    void SkipSpace()
    {
        while (IsSpace(Peek()))
            Pass(1);
    }

    // The offset from Data() of the next `c` at or after `from`, reading on
    // as needed; false when the window fills first or the file ends.
    bool Find(size_t from, char c, size_t& at)
    {
        for (;;) {
            const size_t available = m_reader.Available();
            if (from < available) {
                const void* found = std::memchr(m_reader.Data() + from, c, available - from);
                if (found != nullptr) {
                    at = static_cast<size_t>(static_cast<const char*>(found) - m_reader.Data());
                    return true;
                }
            }
            from = std::max(from, available);
            if (available >= kWindowBytes || !m_reader.Ensure(available + 1))
                return false;
        }
    }

    // A string of printable ASCII without escapes, copied to the rest.
    bool PlainString(std::string& value)
    {
        if (!Take('"'))
            return false;
        size_t end = 0;
        if (!Find(0, '"', end))
            return false;
        value.assign(m_reader.Data(), end);
        for (const char c : value) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x20 || code >= 0x7F || c == '\\')
                return false;
        }
        Pass(end + 1);
        return true;
    }

    bool ReadDocument(PreparedDataSections& prepared)
    {
        // Places in the text were 32-bit where the file was read whole; a
        // larger file goes that way too.
        if (m_file.SizeHint() > UINT32_MAX)
            return false;
        SkipSpace();
        if (!Take('{'))
            return false;
        SkipSpace();
        if (Take('}'))
            return AtEnd();
        bool flashSeen = false, eepromSeen = false;
        for (;;) {
            std::string name;
            SkipSpace();
            if (!PlainString(name))
                return false;
            SkipSpace();
            if (!Take(':'))
                return false;
            SkipSpace();
            const bool flash = name == ConfigSection::kFlashData;
            if (flash || name == ConfigSection::kEepromData) {
                bool& seen = flash ? flashSeen : eepromSeen;
                // A section named twice: the reader's rule (the last wins)
                // decides.
                if (seen)
                    return false;
                seen = true;
                if (Peek() == '{') {
                    PreparedDataSection& section = flash ? prepared.flash : prepared.eeprom;
                    if (!ReadSection(section.rows))
                        return false;
                    section.present = true;
                } else if (!SkipValue()) {
                    return false;
                }
            } else if (!SkipValue()) {
                return false;
            }
            SkipSpace();
            if (Take('}'))
                break;
            if (!Take(','))
                return false;
            SkipSpace();
            if (Peek() == '}')
                return false; // a trailing comma: the reader's own rules
        }
        return AtEnd();
    }

    bool AtEnd()
    {
        SkipSpace();
        return !Fill(1);
    }

    // Passes over a value that holds no comment, checking only that its
    // brackets and strings close; the JSON reader checks the rest.
    bool SkipValue()
    {
        std::vector<char> open;
        do {
            SkipSpace();
            const char c = Peek();
            if (c == '\0' || c == '/')
                return false;
            if (c == '"') {
                if (!SkipString())
                    return false;
            } else if (c == '{' || c == '[') {
                open.push_back(c == '{' ? '}' : ']');
                Pass(1);
            } else if (c == '}' || c == ']') {
                if (open.empty() || open.back() != c)
                    return false;
                open.pop_back();
                Pass(1);
            } else {
                Pass(1);
            }
        } while (!open.empty() || !AtValueEnd());
        return true;
    }

    bool SkipString()
    {
        Pass(1);
        for (;;) {
            if (!Fill(1))
                return false;
            const char c = *m_reader.Data();
            Pass(1);
            if (c == '\\') {
                if (!Fill(1))
                    return false;
                Pass(1);
            } else if (c == '"') {
                return true;
            }
        }
    }

    bool AtValueEnd()
    {
        SkipSpace();
        const char c = Peek();
        return c == '\0' || c == ',' || c == '}';
    }

    // ---- a data section ----------------------------------------------------

    // White space inside a section: only its line breaks go to the rest, so
    // that the lines after the section keep their numbers. A CR and an LF
    // made adjacent would read as one line end, so a space parts them.
    void SkipSectionSpace()
    {
        while (Fill(1)) {
            const char* const begin = m_reader.Data();
            const char* const end = begin + m_reader.Available();
            const char* at = begin;
            for (; at < end; ++at) {
                const char c = *at;
                if (c == ' ' || c == '\t')
                    continue;
                if (c != '\n' && c != '\r')
                    break;
                const uint64_t offset = m_reader.Offset() + static_cast<uint64_t>(at - begin);
                if (c == '\n' && m_rest.back() == '\r' && offset != m_lineStart)
                    m_rest += ' ';
                m_rest += c;
                m_lineStart = offset + 1;
                m_broken = true;
            }
            m_reader.Skip(static_cast<size_t>(at - begin));
            if (at < end)
                return;
        }
    }

    bool ReadSection(SharedRows& rows)
    {
        const uint64_t begin = m_reader.Offset();
        m_reader.Skip(1);
        m_rest += '{';
        m_copying = false;
        m_lineStart = begin + 1;
        m_broken = false;
        SectionLines lines(m_file.SizeHint());
        SkipSectionSpace();
        if (Peek() != '}') {
            for (;;) {
                if (!ReadMember(lines))
                    return false;
                SkipSectionSpace();
                if (Peek() == '}')
                    break;
                if (Peek() != ',')
                    return false;
                m_reader.Skip(1);
                SkipSectionSpace();
            }
        }
        // The closing line keeps its width, so columns after it stay true.
        const uint64_t last = m_reader.Offset();
        m_rest.append(static_cast<size_t>(last - (m_broken ? m_lineStart : begin + 1)), ' ');
        m_rest += '}';
        m_reader.Skip(1);
        m_copying = true;
        return lines.Finish(rows);
    }

    static const char* SkipBlanks(const char* at, const char* end)
    {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        return at;
    }

    // Most members are `"Name" : "value"` on one line and whole in the
    // window: read there by pointer, they cost a fraction of the careful way.
    // False when the member is not like that; `taken` then means nothing.
    bool QuickMember(SectionLines& lines, bool& taken)
    {
        const char* const begin = m_reader.Data();
        const char* const end = begin + m_reader.Available();
        const char* nameEnd = nullptr;
        if (begin == end || *begin != '"' ||
            (nameEnd = static_cast<const char*>(
                 std::memchr(begin + 1, '"', static_cast<size_t>(end - begin - 1)))) == nullptr)
            return false;
        const char* at = SkipBlanks(nameEnd + 1, end);
        if (at == end || *at != ':')
            return false;
        at = SkipBlanks(at + 1, end);
        const char* valueEnd = nullptr;
        if (at == end || *at != '"' ||
            (valueEnd = static_cast<const char*>(
                 std::memchr(at + 1, '"', static_cast<size_t>(end - at - 1)))) == nullptr)
            return false;
        bool isAddress = false;
        size_t line = 0;
        const size_t length = static_cast<size_t>(valueEnd - at - 1);
        taken =
            LineOfName(begin + 1, static_cast<size_t>(nameEnd - begin - 1), isAddress, line) &&
            (isAddress ? lines.Address(line, at + 1, length) : lines.Data(line, at + 1, length));
        m_reader.Skip(static_cast<size_t>(valueEnd + 1 - begin));
        return true;
    }

    // "Name" : "value", the name a line's member, the value its canonical text.
    bool ReadMember(SectionLines& lines)
    {
        bool taken = false;
        if (QuickMember(lines, taken))
            return taken;
        if (Peek() != '"')
            return false;
        size_t nameEnd = 0;
        if (!Find(1, '"', nameEnd))
            return false;
        bool isAddress = false;
        size_t line = 0;
        if (!LineOfName(m_reader.Data() + 1, nameEnd - 1, isAddress, line))
            return false;
        m_reader.Skip(nameEnd + 1);
        SkipSectionSpace();
        if (Peek() != ':')
            return false;
        m_reader.Skip(1);
        SkipSectionSpace();
        if (Peek() != '"')
            return false;
        size_t valueEnd = 0;
        if (!Find(1, '"', valueEnd))
            return false;
        const char* value = m_reader.Data() + 1;
        taken = isAddress ? lines.Address(line, value, valueEnd - 1)
                          : lines.Data(line, value, valueEnd - 1);
        m_reader.Skip(valueEnd + 1);
        return taken;
    }

    ImageFileStream& m_file;
    ChunkedReader m_reader;
    std::string& m_rest;
    bool m_copying = true;
    // Inside a section: where the current line began, and whether the
    // section holds a line break at all.
    uint64_t m_lineStart = 0;
    bool m_broken = false;
};

} // namespace

StreamedConfig StreamDataSections(const wxString& path, PreparedDataSections& prepared,
                                  std::string& rest)
{
    ImageFileStream file(path);
    if (!file.IsOpen())
        return StreamedConfig::Unreadable;
    rest.clear();
    StreamedConfig result = StreamedConfig::NotTaken;
    try {
        result = ConfigStream(file, rest).Read(prepared);
    } catch (const std::bad_alloc&) {
        // Room for a file's lines is taken from its size; the thorough way
        // then says whether the file can be read at all.
        result = StreamedConfig::NotTaken;
    } catch (const std::length_error&) {
        result = StreamedConfig::NotTaken;
    }
    if (result != StreamedConfig::Read) {
        prepared = PreparedDataSections();
        rest.clear();
    }
    return result;
}
