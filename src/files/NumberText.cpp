#include "NumberText.h"

#include <limits>

namespace {

// The value of a digit in the given base, or -1. Written out rather than taken
// from the C library, whose classification follows the locale.
int DigitValue(wxUniChar c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = static_cast<int>(c.GetValue() - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<int>(c.GetValue() - 'a') + 10;
    else if (c >= 'A' && c <= 'F')
        value = static_cast<int>(c.GetValue() - 'A') + 10;
    return value < base ? value : -1;
}

// Accumulates the digits of text[begin, end) in `base` up to `limit`; false on
// an empty run, a stray character or a value above the limit.
bool AccumulateDigits(const wxString& text, size_t begin, size_t end, int base, uint64_t limit,
                      uint64_t& magnitude)
{
    if (begin >= end)
        return false;
    magnitude = 0;
    for (size_t index = begin; index < end; ++index) {
        const int digit = DigitValue(text[index], base);
        if (digit < 0)
            return false;
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

bool IsBlank(wxUniChar c)
{
    // By code point: wxUniChar's comparisons with different characters all
    // look the same to the static analysis.
    const wxUniChar::value_type value = c.GetValue();
    return value == ' ' || value == '\t' || value == '\r' || value == '\n' || value == '\v' ||
           value == '\f';
}

// Narrows [begin, end) to the text without blanks at either end.
void TrimBlanks(const wxString& text, size_t& begin, size_t& end)
{
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

bool HasHexPrefix(const wxString& text, size_t at, size_t end)
{
    return at + 1 < end && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// The notation the text shows as written, a sign included: "-0x10" is not
// written in hexadecimal notation even though it is read as hexadecimal.
int NotationOf(const wxString& text, size_t begin, size_t end)
{
    if (HasHexPrefix(text, begin, end))
        return kNotationHexadecimal;
    return text[begin] == '0' ? kNotationOctal : kNotationDecimal;
}

} // namespace

bool ValidateHexAddress(const wxString& text, wxString& message)
{
    for (wxUniChar c : text) {
        if (DigitValue(c, 16) < 0) {
            message = "Invalid Address format, Please use 0~9,a~f/A~F !";
            return false;
        }
    }
    uint64_t value = 0;
    const uint64_t signedMaximum = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!AccumulateDigits(text, 0, text.length(), 16, signedMaximum, value)) {
        message = "Address is not hex digits";
        return false;
    }
    if (value > 0xFFFFFFFFu) {
        message = "Invalid Address range! [0 - 0xffffffff] is expected.";
        return false;
    }
    return true;
}

bool ParseNumberText(const wxString& text, int64_t* value, int* notation)
{
    size_t begin = 0;
    size_t end = text.length();
    TrimBlanks(text, begin, end);
    if (begin == end)
        return false;

    size_t digits = begin;
    const bool negative = text[digits] == '-';
    if (negative || text[digits] == '+')
        ++digits;
    int base = 10;
    if (HasHexPrefix(text, digits, end)) {
        base = 16;
        digits += 2;
    } else if (digits < end && text[digits] == '0') {
        base = 8;
    }

    const uint64_t signedMaximum = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    if (!AccumulateDigits(text, digits, end, base, signedMaximum + (negative ? 1 : 0), magnitude))
        return false;

    if (value != nullptr)
        *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (notation != nullptr)
        *notation = NotationOf(text, begin, end);
    return true;
}
