#include "jobs/ConfigSectionLines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

#if defined(__SSE2__)
// The pairs of upper-case digits among the characters in `chars` that
// `lanes` marks, as bytes in the low half of `bytes`, many digits at once: a
// large image is tens of millions of them. False when any of those
// characters is not such a digit.
bool DecodePairs(__m128i chars, int lanes, __m128i& bytes)
{
    // Characters past 0x7F compare as negative, so they are in neither range.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(chars, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('A' - 1)),
                                         _mm_cmplt_epi8(chars, _mm_set1_epi8('F' + 1)));
    if ((_mm_movemask_epi8(_mm_or_si128(digit, letter)) & lanes) != lanes)
        return false;
    // '0'..'9' less '0', 'A'..'F' less '0' and the seven characters between.
    const __m128i nibbles = _mm_sub_epi8(_mm_sub_epi8(chars, _mm_set1_epi8('0')),
                                         _mm_and_si128(letter, _mm_set1_epi8(7)));
    // Each 16-bit lane holds a pair: its first digit low, its second high.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4);
    const __m128i low = _mm_srli_epi16(nibbles, 8);
    bytes = _mm_packus_epi16(_mm_or_si128(high, low), _mm_setzero_si128());
    return true;
}

// Eight pairs at `text` into `out`.
bool DecodeEightPairs(const char* text, uint8_t* out)
{
    __m128i bytes;
    if (!DecodePairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), 0xFFFF, bytes))
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    return true;
}
#endif

// The text the bytes of a line make, decoded into `out`: pairs of upper-case
// digits only.
bool DecodeBytes(const char* text, size_t pairs, uint8_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= pairs; i += 8) {
        if (!DecodeEightPairs(text + 2 * i, out + i))
            return false;
    }
#endif
    const auto* digits = reinterpret_cast<const unsigned char*>(text);
    int bad = 0;
    for (; i < pairs; ++i) {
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
#if defined(__SSE2__)
    __m128i bytes;
    if (!DecodePairs(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + 2)), 0x00FF, bytes))
        return false;
    // The first pair is the address's highest byte.
    const auto lowFirst = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    value = lowFirst >> 24 | (lowFirst >> 8 & 0xFF00) | (lowFirst << 8 & 0xFF0000) | lowFirst << 24;
    return true;
#else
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
#endif
}

} // namespace

SectionLines::SectionLines(uint64_t fileSize)
    : m_lineLimit(fileSize / 16 + 1), m_byteLimit(fileSize / 2)
{
    // A saved line of 16 bytes takes about 90 characters. Room is not
    // taken for the worst case: the allocator hands memory that large
    // fresh from the system every time, and fresh pages are most of a
    // load's cost; a list that outgrows this grows as lists do.
    m_rows.reserve(static_cast<size_t>(fileSize / 64));
}

bool SectionLines::Address(size_t line, const char* text, size_t length)
{
    uint32_t value = 0;
    if (!DecodeAddress(text, length, value) || !Claim(line, kAddressSeen))
        return false;
    m_rows[line].address = value;
    return true;
}

bool SectionLines::Data(size_t line, const char* text, size_t length)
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

bool SectionLines::Finish(SharedRows& rows)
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

// A member of a line not given before.
bool SectionLines::Claim(size_t line, uint32_t member)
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

// Moves lines set aside to their places. Only a last line shorter than
// the others is usual (an image whose size is not a multiple of the line
// length): it fits its own place. Anything else is laid out anew.
void SectionLines::LayOut(size_t total)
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
