#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a chip's serial number is laid out in its memory: binary, least or most
// significant byte first, or as text of decimal or hexadecimal digits
// (upper-case), zero-padded to the length.
enum class SerialFormat { LittleEndian, BigEndian, AsciiDecimal, AsciiHex };

// What the command line was asked to write into each chip: a number handed
// out from the log's sequence (start, start + step, ...) at `address`.
struct SerialNumberPlan {
    bool wanted = false;
    uint32_t address = 0;
    uint64_t start = 0;
    uint64_t step = 1;
    unsigned length = 4;
    SerialFormat format = SerialFormat::LittleEndian;
};

// "le", "be", "ascii-dec", "ascii-hex".
std::optional<SerialFormat> ParseSerialFormat(const std::string& text);

// The bytes `value` takes in the chip; none when it does not fit the length
// (a text of more digits than bytes, a number past the bytes' range).
std::optional<std::vector<uint8_t>> SerialNumberBytes(uint64_t value, unsigned length,
                                                      SerialFormat format);
