#include "jobs/ProgramConfigDocument.h"

#include <json/writer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The line numbers in the order JsonCpp keeps member names: by bytes, so "10"
// comes before "2", each number followed by those it starts. The walk keeps
// the number's decimal text as it goes, so no number is converted and no
// list of a million numbers is made.
class NameOrder {
public:
    explicit NameOrder(size_t count) : m_count(count)
    {
        if (count > 0) {
            m_digits[0] = '0';
            m_length = 1;
        }
    }

    bool Done() const { return m_length == 0; }
    size_t Number() const { return m_number; }
    std::string_view Digits() const { return {m_digits, m_length}; }

    void Next()
    {
        // First the numbers this one starts ("1" starts "10"; "0" none).
        if (m_number != 0 && m_number < (m_count + 9) / 10 && m_length < sizeof m_digits) {
            m_number *= 10;
            m_digits[m_length++] = '0';
            return;
        }
        // Then the next one at this length, or back up to the one it came from.
        while (m_length > 0) {
            if (m_digits[m_length - 1] != '9' && m_number + 1 < m_count) {
                ++m_number;
                ++m_digits[m_length - 1];
                return;
            }
            m_number /= 10;
            --m_length;
        }
    }

private:
    const size_t m_count;
    size_t m_number = 0;
    char m_digits[20] = {};
    size_t m_length = 0;
};

// Every byte's two upper-case digits, so a byte is written with one lookup.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair{}
    {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int byte = 0; byte < 256; ++byte) {
            pair[byte][0] = digits[byte >> 4];
            pair[byte][1] = digits[byte & 0x0F];
        }
    }
};
constexpr HexPairs kHexPairs;

#if defined(__SSE2__)
// Sixteen bytes as their thirty-two upper-case digits at once: a large image
// is tens of millions of digits.
void PutSixteenBytes(const uint8_t* values, char* out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    const auto digits = [](__m128i values) {
        const __m128i letter = _mm_cmpgt_epi8(values, _mm_set1_epi8(9));
        return _mm_add_epi8(_mm_add_epi8(values, _mm_set1_epi8('0')),
                            _mm_and_si128(letter, _mm_set1_epi8('A' - '0' - 10)));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(high, low)));
}
#endif

// Plain text goes out as it is; anything that needs escaping goes through
// JsonCpp.
void AppendQuoted(std::string& out, std::string_view text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out.append(text);
        out += '"';
        return;
    }
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    out += Json::writeString(builder, Json::Value(text.data(), text.data() + text.size()));
}

// The section's text, written in place into `out` through a pointer: a
// large image is millions of members, and appending each piece as a string
// costs several times writing it. With a drain, `out` is handed over
// whenever it holds a large piece, so the whole text is never held (tens
// of megabytes of fresh memory for a large image).
class SectionWriter {
public:
    SectionWriter(std::string& out, const std::function<bool(std::string& out)>& drain)
        : m_out(out), m_drain(drain), m_used(out.size())
    {
    }

    // Room for `count` characters at Cursor().
    char* Room(size_t count)
    {
        if (m_out.size() - m_used < count)
            m_out.resize(m_used + std::max(count, kGrowth));
        return &m_out[m_used];
    }
    void Advance(char* to) { m_used = static_cast<size_t>(to - m_out.data()); }
    void Put(std::string_view text)
    {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        Advance(at + text.size());
    }

    // Hands a large piece to the drain; false when it failed.
    bool Drain()
    {
        if (!m_drain || m_used < kPiece)
            return true;
        m_out.resize(m_used);
        const bool written = m_drain(m_out);
        m_used = m_out.size();
        return written;
    }
    void Close() { m_out.resize(m_used); }

private:
    // Small enough to stay in the cache between being written and being
    // copied out.
    static constexpr size_t kPiece = 256 * 1024;
    static constexpr size_t kGrowth = 64 * 1024;

    std::string& m_out;
    const std::function<bool(std::string& out)>& m_drain;
    size_t m_used;
};

// `\t\t"PrefixN" : `
char* PutMemberName(char* at, std::string_view prefix, std::string_view digits)
{
    std::memcpy(at, "\t\t\"", 3);
    at += 3;
    std::memcpy(at, prefix.data(), prefix.size());
    at += prefix.size();
    std::memcpy(at, digits.data(), digits.size());
    at += digits.size();
    std::memcpy(at, "\" : ", 4);
    return at + 4;
}

// The longest member name with its indent and separator.
constexpr size_t kNameRoom = 3 + 7 + 20 + 4;
constexpr std::string_view kAddressPrefix = "Address", kDataPrefix = "Data";

void WriteAddressMember(SectionWriter& writer, const RowList& rows, const NameOrder& name,
                        std::string& scratch)
{
    const size_t row = name.Number();
    if (const std::string* kept = rows.KeptAddress(row)) {
        scratch.clear();
        AppendQuoted(scratch, *kept);
        char* at = PutMemberName(writer.Room(kNameRoom), kAddressPrefix, name.Digits());
        writer.Advance(at);
        writer.Put(scratch);
        writer.Put(",\n");
        return;
    }
    char* at = PutMemberName(writer.Room(kNameRoom + 14), kAddressPrefix, name.Digits());
    const uint32_t address = rows.Address(row);
    std::memcpy(at, "\"0x", 3);
    at += 3;
    for (int shift = 24; shift >= 0; shift -= 8, at += 2)
        std::memcpy(at, kHexPairs.pair[(address >> shift) & 0xFF], 2);
    std::memcpy(at, "\",\n", 3);
    writer.Advance(at + 3);
}

void WriteDataMember(SectionWriter& writer, const RowList& rows, const NameOrder& name, bool last,
                     std::string& scratch)
{
    const size_t row = name.Number();
    const std::string_view end = last ? "\n" : ",\n";
    if (rows.HasKeptTexts(row)) {
        std::string texts;
        rows.AppendByteTexts(row, texts);
        scratch.clear();
        AppendQuoted(scratch, texts);
        writer.Advance(PutMemberName(writer.Room(kNameRoom), kDataPrefix, name.Digits()));
        writer.Put(scratch);
        writer.Put(end);
        return;
    }
    const uint8_t* values = rows.Values(row);
    const size_t length = rows.Length(row);
    char* at = PutMemberName(writer.Room(kNameRoom + 2 * length + 4), kDataPrefix, name.Digits());
    *at++ = '"';
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= length; i += 16, at += 32)
        PutSixteenBytes(values + i, at);
#endif
    for (; i < length; ++i, at += 2)
        std::memcpy(at, kHexPairs.pair[values[i]], 2);
    *at++ = '"';
    std::memcpy(at, end.data(), end.size());
    writer.Advance(at + end.size());
}

} // namespace

size_t DataSectionTextSize(const RowList& rows)
{
    // Per row: two member names with their quotes, separators and line
    // breaks, the address, two characters per byte. Kept texts may need more;
    // the text then grows as usual.
    return rows.size() * 64 + 2 * rows.ByteCount() + 8;
}

bool AppendDataSectionText(const RowList& rows, std::string& out,
                           const std::function<bool(std::string& out)>& drain)
{
    if (!drain)
        out.reserve(out.size() + DataSectionTextSize(rows));
    SectionWriter writer(out, drain);
    std::string scratch;
    writer.Put("\n\t{\n");
    for (NameOrder name(rows.size()); !name.Done(); name.Next()) {
        WriteAddressMember(writer, rows, name, scratch);
        if (!writer.Drain())
            return false;
    }
    size_t written = 0;
    for (NameOrder name(rows.size()); !name.Done(); name.Next()) {
        WriteDataMember(writer, rows, name, ++written == rows.size(), scratch);
        if (!writer.Drain())
            return false;
    }
    writer.Put("\t}");
    writer.Close();
    return true;
}

std::string DataSectionText(const RowList& rows)
{
    std::string out;
    AppendDataSectionText(rows, out);
    return out;
}
