#pragma once

#include "rows/ShapeData.h"

#include <cstdint>
#include <string>
#include <vector>

// Promises every image line keeps, whichever reader made it.

// The line's address as a number; the text must be "0x%08X".
uint64_t LineAddress(const ShapeData& line);

// Every line: an address "0x%08X", byte texts of two upper-case hexadecimal
// digits, nothing else set, and no byte at or past `end`.
void CheckImageLines(const std::vector<ShapeData>& lines, uint64_t end);

// The bytes of a line as the hexadecimal text they were written as, "01AB".
std::string LineDigits(const ShapeData& line);
