#include "jobs/ConfigSectionReader.h"

#include "jobs/ConfigSectionLines.h"
#include "rows/RowList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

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

// The same read straight from a member's name up to its closing quote, in
// one pass: the place of that quote, or null when the name is not plainly a
// line's whole before `end` (the general way then decides).
const char* QuickLineOfName(const char* at, const char* end, bool& isAddress, size_t& line)
{
    constexpr std::string_view kAddress = "Address", kData = "Data";
    const auto room = static_cast<size_t>(end - at);
    const char* digits = nullptr;
    if (room > kAddress.size() && std::memcmp(at, kAddress.data(), kAddress.size()) == 0) {
        isAddress = true;
        digits = at + kAddress.size();
    } else if (room > kData.size() && std::memcmp(at, kData.data(), kData.size()) == 0) {
        isAddress = false;
        digits = at + kData.size();
    } else {
        return nullptr;
    }
    constexpr size_t kMostDigits = 18;
    // One digit past the most, so that too many are seen as such.
    const char* const limit =
        digits + std::min<size_t>(static_cast<size_t>(end - digits), kMostDigits + 1);
    const char* p = digits;
    size_t value = 0;
    for (unsigned digit = 0; p < limit && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
        value = value * 10 + digit;
    const auto count = static_cast<size_t>(p - digits);
    if (p == end || *p != '"' || count == 0 || count > kMostDigits || (count > 1 && *digits == '0'))
        return nullptr;
    line = value;
    return p;
}

const char* SkipBlanks(const char* at, const char* end)
{
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    return at;
}

} // namespace

bool FindInWindow(ChunkedReader& reader, size_t from, char c, size_t& at)
{
    for (;;) {
        const size_t available = reader.Available();
        if (from < available) {
            const void* found = std::memchr(reader.Data() + from, c, available - from);
            if (found != nullptr) {
                at = static_cast<size_t>(static_cast<const char*>(found) - reader.Data());
                return true;
            }
        }
        from = std::max(from, available);
        if (available >= kConfigWindowBytes || !reader.Ensure(available + 1))
            return false;
    }
}

bool DataSectionReader::Fill(size_t count)
{
    return m_reader.Available() >= count || m_reader.Ensure(count);
}

char DataSectionReader::Peek()
{
    return Fill(1) ? *m_reader.Data() : '\0';
}

// A line break inside a section, at `offset` in the file, goes to the rest.
inline void DataSectionReader::KeepBreak(char c, uint64_t offset)
{
    if (c == '\n' && m_rest.back() == '\r' && offset != m_lineStart)
        m_rest += ' ';
    m_rest += c;
    m_lineStart = offset + 1;
    m_broken = true;
}

// White space inside a section: only its line breaks go to the rest, so
// that the lines after the section keep their numbers. A CR and an LF
// made adjacent would read as one line end, so a space parts them.
void DataSectionReader::SkipSectionSpace()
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
            KeepBreak(c, m_reader.Offset() + static_cast<uint64_t>(at - begin));
        }
        m_reader.Skip(static_cast<size_t>(at - begin));
        if (at < end)
            return;
    }
}

bool DataSectionReader::Read(SharedRows& rows)
{
    const uint64_t begin = m_reader.Offset();
    m_reader.Skip(1);
    m_rest += '{';
    m_lineStart = begin + 1;
    m_broken = false;
    SectionLines lines(m_fileSize);
    SkipSectionSpace();
    if (Peek() != '}') {
        for (;;) {
            bool afterMember = false;
            if (!QuickMembers(lines, afterMember))
                return false;
            if (!afterMember && !ReadMember(lines))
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
    return lines.Finish(rows);
}

// Takes the members that lie whole in the window, with the separators
// between them, by pointer: a large section is millions of members, and
// asking the window for each character costs several times reading them.
// Stops before anything it is not sure of (the window's end, the section's
// end, anything unusual), leaving it to the careful way: `afterMember` then
// says whether a member was just taken, so that its separator comes next.
// False when a member was not taken.
bool DataSectionReader::QuickMembers(SectionLines& lines, bool& afterMember)
{
    afterMember = false;
    const char* const begin = m_reader.Data();
    const char* const end = begin + m_reader.Available();
    const uint64_t base = m_reader.Offset();
    const char* at = begin;
    for (;;) {
        bool taken = false;
        const char* const next = QuickMember(at, end, lines, taken);
        if (next == nullptr)
            break;
        if (!taken)
            return false;
        at = next;
        afterMember = true;
        // As a save writes it: a comma, a line break and the next member's
        // indent.
        constexpr std::string_view kUsual = ",\n\t\t\"";
        if (static_cast<size_t>(end - at) > kUsual.size() &&
            std::memcmp(at, kUsual.data(), kUsual.size()) == 0) {
            KeepBreak('\n', base + static_cast<uint64_t>(at + 1 - begin));
            at += kUsual.size() - 1;
            afterMember = false;
            continue;
        }
        // The separator and the blanks around it, up to the next member's
        // quote; undone when that is not in the window.
        const size_t restSize = m_rest.size();
        const uint64_t lineStart = m_lineStart;
        const bool broken = m_broken;
        const char* p = at;
        bool comma = false;
        for (; p < end; ++p) {
            const char c = *p;
            if (c == ' ' || c == '\t')
                continue;
            if (c == '\n' || c == '\r') {
                KeepBreak(c, base + static_cast<uint64_t>(p - begin));
                continue;
            }
            if (c == ',' && !comma) {
                comma = true;
                continue;
            }
            break;
        }
        if (!comma || p == end || *p != '"') {
            m_rest.resize(restSize);
            m_lineStart = lineStart;
            m_broken = broken;
            break;
        }
        at = p;
        afterMember = false;
    }
    m_reader.Skip(static_cast<size_t>(at - begin));
    return true;
}

// A member `"Name" : "value"` on one line, whole in [at, end): the place
// after it, or null when the member is not like that. `taken` says whether
// the section took it.
const char* DataSectionReader::QuickMember(const char* at, const char* end, SectionLines& lines,
                                           bool& taken)
{
    if (at == end || *at != '"')
        return nullptr;
    bool isAddress = false;
    size_t line = 0;
    const char* nameEnd = QuickLineOfName(at + 1, end, isAddress, line);
    bool named = nameEnd != nullptr;
    if (!named) {
        nameEnd =
            static_cast<const char*>(std::memchr(at + 1, '"', static_cast<size_t>(end - at - 1)));
        if (nameEnd == nullptr)
            return nullptr;
        named = LineOfName(at + 1, static_cast<size_t>(nameEnd - at - 1), isAddress, line);
    }
    // As a save writes it, or with any blanks around the colon.
    constexpr std::string_view kUsual = "\" : \"";
    const char* value = nullptr;
    if (static_cast<size_t>(end - nameEnd) > kUsual.size() &&
        std::memcmp(nameEnd, kUsual.data(), kUsual.size()) == 0) {
        value = nameEnd + kUsual.size();
    } else {
        value = SkipBlanks(nameEnd + 1, end);
        if (value == end || *value != ':')
            return nullptr;
        value = SkipBlanks(value + 1, end);
        if (value == end || *value != '"')
            return nullptr;
        ++value;
    }
    // A canonical address is "0x" and eight digits: a quote there ends it
    // unless one comes before it, which makes it no canonical address either
    // way.
    constexpr size_t kAddressLength = 10;
    const bool usualAddress = isAddress && kAddressLength < static_cast<size_t>(end - value) &&
                              value[kAddressLength] == '"';
    const char* const valueEnd =
        usualAddress
            ? value + kAddressLength
            : static_cast<const char*>(std::memchr(value, '"', static_cast<size_t>(end - value)));
    if (valueEnd == nullptr)
        return nullptr;
    const size_t length = static_cast<size_t>(valueEnd - value);
    taken =
        named && (isAddress ? lines.Address(line, value, length) : lines.Data(line, value, length));
    return valueEnd + 1;
}

// "Name" : "value", the name a line's member, the value its canonical text.
bool DataSectionReader::ReadMember(SectionLines& lines)
{
    bool taken = false;
    if (Peek() != '"')
        return false;
    size_t nameEnd = 0;
    if (!FindInWindow(m_reader, 1, '"', nameEnd))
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
    if (!FindInWindow(m_reader, 1, '"', valueEnd))
        return false;
    const char* value = m_reader.Data() + 1;
    taken = isAddress ? lines.Address(line, value, valueEnd - 1)
                      : lines.Data(line, value, valueEnd - 1);
    m_reader.Skip(valueEnd + 1);
    return taken;
}
