/*
 * Converts between hexadecimal text and 32-bit values; a refused text leaves the caller's value
 * untouched.
 */
#include "HexText.h"

#include <cstdio>

bool ParseHexText(std::string_view text, uint32_t& value)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Catches a bare "0x" as well as an empty text.
    if (text.empty())
        return false;
    // The value decides, not the number of digits: "0x000000010" is 0x10.
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        // Tested before the shift, which would push the top digit out: "100000000" is refused at
        // its ninth digit.
        if (result > 0x0FFFFFFFu)
            return false; // past 32 bits
        result = (result << 4) | digit;
    }
    value = result;
    return true;
}

std::string FormatHexLower(uint32_t value)
{
    // Eight digits for 32 bits, plus the terminator.
    char text[9];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}
