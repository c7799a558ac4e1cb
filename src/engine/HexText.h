#pragma once

#include "rows/ByteText.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reading the hexadecimal texts of data rows: addresses with or without a
// "0x" prefix, byte texts of one or two digits. The whole text must be
// digits; nothing depends on the locale. Leading zeros are allowed, however
// many; a value past 32 bits is refused.
bool ParseHexText(std::string_view text, uint32_t& value);
inline bool ParseHexText(const ByteText& text, uint32_t& value)
{
    return ParseHexText(text.view(), value);
}

// Lower-case hexadecimal without prefix, as continuation blocks name their
// address.
std::string FormatHexLower(uint32_t value);
