#pragma once

#include "DeviceCommand.h"
#include "rows/RowList.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Up to 64 bytes sent in one command block, with the address text they start at.
struct DataBlock {
    std::string address;
    size_t length = 0;
    std::array<uint8_t, kMaxBlockPayload> values{};
    // Bytes whose text is not a canonical "%02X" (a byte typed "ab"), by their
    // index in the block; `values` holds 0 for them.
    std::vector<std::pair<size_t, ByteText>> keptBytes;

    ByteText ByteTextAt(size_t index) const;
};

// Groups data rows into blocks of at most 64 bytes, one block at a time as
// they are sent, so no second copy of an image is made. Contiguous 16-byte
// rows travel four at a time; a gap, a short row or a long row ends a block,
// and a block that fills up mid-row continues at its address plus 64 (written
// in lower-case hexadecimal without prefix).
class RowBlocks {
public:
    // The rows must outlive the grouping.
    explicit RowBlocks(const RowList& rows);

    // The next block; false when the rows are used up.
    bool Next(DataBlock& block);

private:
    void AdvanceRow();

    const RowList& m_rows;
    size_t m_row = 0;
    size_t m_offset = 0;
    // Whether a block has been started and the address text it starts at.
    bool m_open = false;
    std::string m_address;
};

// A row's address as a value: the canonical address, or its kept text read as
// hexadecimal with or without "0x". False when the text is not hexadecimal.
bool RowAddressValue(const RowList& rows, size_t row, uint32_t& value);
