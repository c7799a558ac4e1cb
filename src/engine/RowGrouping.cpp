/*
 * Splits data rows into send blocks on demand. Next copies bytes until the block is full or
 * AdvanceRow finds that the following row does not continue it. Row, offset, open flag and start
 * address persist between calls, so a block can begin in the middle of a row.
 */
#include "RowGrouping.h"

#include "HexText.h"

namespace {

constexpr size_t kRowLength = 16;

// Whether row `next` continues the block that the row before it is in.
bool Continues(const RowList& rows, size_t next)
{
    // Needs next to be at least 1. After a 16-byte row at 0x100 only a row at 0x110 continues; an
    // unreadable address on either side ends the block.
    uint32_t rowAddress = 0;
    uint32_t nextAddress = 0;
    return rows.Length(next - 1) == kRowLength && RowAddressValue(rows, next - 1, rowAddress) &&
           RowAddressValue(rows, next, nextAddress) && nextAddress == rowAddress + kRowLength;
}

} // namespace

ByteText DataBlock::ByteTextAt(size_t index) const
{
    for (const auto& [keptIndex, text] : keptBytes)
        if (keptIndex == index)
            return text;
    return ByteText::FromByte(values[index]);
}

bool RowAddressValue(const RowList& rows, size_t row, uint32_t& value)
{
    if (const std::string* kept = rows.KeptAddress(row))
        return ParseHexText(*kept, value);
    value = rows.Address(row);
    return true;
}

RowBlocks::RowBlocks(const RowList& rows) : m_rows(rows) {}

void RowBlocks::AdvanceRow()
{
    m_offset = 0;
    ++m_row;
    if (m_row >= m_rows.size() || !Continues(m_rows, m_row))
        m_open = false;
}

bool RowBlocks::Next(DataBlock& block)
{
    block.length = 0;
    block.keptBytes.clear();
    while (m_row < m_rows.size()) {
        if (!m_open) {
            m_address = m_rows.AddressText(m_row);
            m_open = true;
        }
        const size_t length = m_rows.Length(m_row);
        const uint8_t* values = m_rows.Values(m_row);
        const bool anyKept = m_rows.HasKeptTexts(m_row);
        while (m_offset < length) {
            if (anyKept && m_rows.IsKeptByte(m_row, m_offset))
                block.keptBytes.emplace_back(block.length, m_rows.ByteTextAt(m_row, m_offset));
            block.values[block.length++] = values[m_offset++];
            if (block.length == kMaxBlockPayload) {
                block.address = m_address;
                uint32_t address = 0;
                ParseHexText(m_address, address);
                m_address = FormatHexLower(address + kMaxBlockPayload);
                // A 100-byte row fills a block at offset 64 and stays current, so the next call
                // returns its remaining 36 bytes at the address plus 64.
                if (m_offset == length)
                    AdvanceRow();
                return true;
            }
        }
        AdvanceRow();
        // The last row closes the block in AdvanceRow too, so the loop cannot run out with
        // collected bytes unreturned. An empty row standing alone yields no block.
        if (!m_open && block.length > 0) {
            block.address = m_address;
            return true;
        }
    }
    return false;
}
