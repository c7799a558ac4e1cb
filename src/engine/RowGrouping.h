#pragma once

#include "ShapeData.h"

#include <string>
#include <vector>

// Up to 64 bytes sent in one command block, with the address text they start at.
struct DataBlock {
    std::string address;
    std::vector<ByteText> bytes;
};

// Groups data rows into blocks of at most 64 bytes. Contiguous 16-byte rows
// travel four at a time; a gap, a short row or a long row ends a block, and a
// block that fills up mid-row continues at its address plus 64 (written in
// lower-case hexadecimal without prefix).
std::vector<DataBlock> GroupRows(const std::vector<ShapeData>& rows);
