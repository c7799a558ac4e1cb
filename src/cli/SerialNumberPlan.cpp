/*
 * Reads the name of a serial number format and writes a number in that format into a fixed count
 * of bytes.
 */
#include "SerialNumberPlan.h"

std::optional<SerialFormat> ParseSerialFormat(const std::string& text)
{
    if (text == "le")
        return SerialFormat::LittleEndian;
    if (text == "be")
        return SerialFormat::BigEndian;
    if (text == "ascii-dec")
        return SerialFormat::AsciiDecimal;
    if (text == "ascii-hex")
        return SerialFormat::AsciiHex;
    return std::nullopt;
}

// Gives nothing for a length outside 1 to 8 or a number too large for the length. The number 1234
// in two bytes is 04 D2 in big-endian and D2 04 in little-endian order.
std::optional<std::vector<uint8_t>> SerialNumberBytes(uint64_t value, unsigned length,
                                                      SerialFormat format)
{
    if (length == 0 || length > 8)
        return std::nullopt;
    std::vector<uint8_t> bytes(length);
    const bool text = format == SerialFormat::AsciiDecimal || format == SerialFormat::AsciiHex;
    const uint64_t base = format == SerialFormat::AsciiDecimal ? 10 : text ? 16 : 256;
    static const char kDigits[] = "0123456789ABCDEF";
    // Digits from the last byte backwards; what is left after the last one
    // does not fit.
    for (unsigned i = length; i-- > 0;) {
        // The loop fills every byte even once the number is used up, so 42 as decimal text of
        // length 4 becomes "0042".
        const uint64_t digit = value % base;
        bytes[i] = text ? static_cast<uint8_t>(kDigits[digit]) : static_cast<uint8_t>(digit);
        value /= base;
    }
    // For 256 in one binary byte, the digit is 0 and 1 is left over, so it is refused rather than
    // cut.
    if (value != 0)
        return std::nullopt;
    if (format == SerialFormat::LittleEndian)
        return std::vector<uint8_t>(bytes.rbegin(), bytes.rend());
    return bytes;
}
