#pragma once

#include "rows/ByteText.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One data line as images, configuration files, the engine's buffers and the
// data tables share it: a start address and its bytes, all as texts. Option
// values also use the name, number, literal flag and choice.
struct ShapeData {
    std::string name;
    // The start address, "0x%08X".
    std::string address;
    // One "%02X" text per byte.
    std::vector<ByteText> bytes;
    uint32_t number = 0;
    bool literal = false;
    int32_t choice = 0;
};

bool operator==(const ShapeData& a, const ShapeData& b);
bool operator!=(const ShapeData& a, const ShapeData& b);
std::ostream& operator<<(std::ostream& stream, const ShapeData& line);

// The address text of a line: "0x" and eight upper-case hexadecimal digits.
std::string FormatAddressText(uint32_t address);
