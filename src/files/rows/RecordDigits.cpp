#include "rows/RecordDigits.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RecordDigits {

namespace {

// How much of a bad record a message quotes.
constexpr size_t kQuotedLength = 60;

#if defined(__SSE2__)
// Sixteen bytes from thirty-two digits at once, the bulk of every data
// record; false when any of them is not a digit (the caller then finds which,
// byte by byte).
bool DecodeSixteen(const char* digits, uint8_t* out, unsigned& sum)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 16));
    // Each character to its value, 0xFF for a character that is none.
    const auto values = [](__m128i text) {
        const __m128i zero = _mm_set1_epi8('0');
        const __m128i decimal = _mm_sub_epi8(text, zero);
        const __m128i isDecimal =
            _mm_cmplt_epi8(_mm_xor_si128(decimal, _mm_set1_epi8(-128)), _mm_set1_epi8(-128 + 10));
        // Lower and upper case alike: 'a' and 'A' differ by 0x20 only.
        const __m128i folded =
            _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i isLetter =
            _mm_cmplt_epi8(_mm_xor_si128(folded, _mm_set1_epi8(-128)), _mm_set1_epi8(-128 + 6));
        const __m128i letter = _mm_add_epi8(folded, _mm_set1_epi8(10));
        const __m128i value =
            _mm_or_si128(_mm_and_si128(isDecimal, decimal), _mm_and_si128(isLetter, letter));
        const __m128i valid = _mm_or_si128(isDecimal, isLetter);
        return _mm_or_si128(value, _mm_andnot_si128(valid, _mm_set1_epi8(-1)));
    };
    const __m128i a = values(first);
    const __m128i b = values(second);
    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0)
        return false;
    // Pairs of digits, high one first: value = high * 16 + low.
    const auto pack = [](__m128i digitValues) {
        const __m128i high = _mm_and_si128(digitValues, _mm_set1_epi16(0x00FF));
        const __m128i low = _mm_srli_epi16(digitValues, 8);
        return _mm_or_si128(_mm_slli_epi16(high, 4), low);
    };
    const __m128i bytes = _mm_packus_epi16(pack(a), pack(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
    sum +=
        static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    return true;
}
#endif

} // namespace

bool DecodeBytes(const char* digits, size_t count, uint8_t* out, unsigned& sum)
{
    size_t index = 0;
#if defined(__SSE2__)
    for (; index + 16 <= count; index += 16)
        if (!DecodeSixteen(digits + 2 * index, out + index, sum))
            break;
#endif
    for (; index < count; ++index) {
        const int value = DecodeByte(digits + 2 * index);
        if (value < 0)
            return false;
        out[index] = static_cast<uint8_t>(value);
        sum += static_cast<unsigned>(value);
    }
    return true;
}

void ReserveForFile(RowListBuilder& rows, uint64_t fileSize, size_t shortestRecord)
{
    const auto size = static_cast<size_t>(fileSize);
    rows.Reserve(rows.size() + size / shortestRecord + 1, rows.ByteCount() + size / 2 + 1);
}

wxString Quote(const char* text, size_t length)
{
    length = std::min(length, kQuotedLength);
    const char* end =
        std::find_if(text, text + length, [](char c) { return c == '\r' || c == '\n'; });
    return "\"" + wxString::From8BitData(text, static_cast<size_t>(end - text)) + "\"";
}

} // namespace RecordDigits
