/*
 * Lays a block of bytes over a list of rows and builds a new list from the result. A first pass
 * marks which of the new bytes fall inside existing rows. A second pass goes through the rows in
 * their order, patches those that overlap the block, copies the others, and puts the bytes without
 * a row in between as rows of their own.
 */
#include "MergedRows.h"

#include "HexText.h"

#include <cstdint>

namespace {

// The row's address value, also when its text was kept as it came.
bool RowAddress(const RowList& rows, size_t row, uint32_t& address)
{
    const std::string* kept = rows.KeptAddress(row);
    if (!kept) {
        address = rows.Address(row);
        return true;
    }
    return ParseHexText(*kept, address);
}

// Serves a single merge: the cursor over the new bytes only moves forward and the builder collects
// one result. It holds the bytes by reference, so they must outlive it.
class Merger {
public:
    Merger(uint32_t address, const std::vector<uint8_t>& bytes)
        : m_address(address), m_bytes(bytes), m_covered(bytes.size(), false)
    {
    }

    // Null rows count as an empty list, and the bytes then become one new row. Example: four bytes
    // at 0x100 and a row over 0x0FE to 0x101. The row's last two bytes are replaced, and the other
    // two new bytes follow as one row at 0x102.
    SharedRows Merge(const RowList* rows)
    {
        const size_t count = rows ? rows->size() : 0;
        // Room for the worst case, in which each new byte needs a row of its own.
        m_builder.Reserve(count + m_bytes.size(), (rows ? rows->ByteCount() : 0) + m_bytes.size());
        // The bytes no row holds are known only after every row was seen.
        for (size_t row = 0; row < count; ++row)
            MarkCovered(*rows, row);
        for (size_t row = 0; row < count; ++row) {
            uint32_t address = 0;
            // A row whose kept address text cannot be read as a number has no place to compare, so
            // it is copied as it is and covers nothing.
            const bool known = RowAddress(*rows, row, address);
            if (known)
                AddUncoveredBefore(address);
            if (known && Overlaps(address, rows->Length(row)))
                AddPatched(*rows, row, address);
            else
                AddCopy(*rows, row);
        }
        // Adds what lies behind the last row.
        AddUncoveredBefore(UINT32_MAX);
        return m_builder.Build();
    }

private:
    // Both ranges exclude their end, so a row that stops right where the block starts does not
    // overlap. The sums are made in 64 bits, because a range near the top of the address space
    // would wrap around in 32.
    bool Overlaps(uint32_t address, size_t length) const
    {
        const uint64_t end = uint64_t(address) + length;
        return address < uint64_t(m_address) + m_bytes.size() && end > m_address;
    }

    void MarkCovered(const RowList& rows, size_t row)
    {
        uint32_t address = 0;
        if (!RowAddress(rows, row, address) || !Overlaps(address, rows.Length(row)))
            return;
        for (size_t i = 0; i < rows.Length(row); ++i) {
            const uint64_t at = uint64_t(address) + i;
            if (at >= m_address && at < uint64_t(m_address) + m_bytes.size())
                m_covered[at - m_address] = true;
        }
    }

    // Rows with kept texts are copied as shapes so that those texts survive; the others take the
    // direct way through their values.
    void AddCopy(const RowList& rows, size_t row)
    {
        if (rows.HasKeptTexts(row))
            m_builder.AddRow(rows.Row(row));
        else
            m_builder.AddRow(rows.Address(row), rows.Values(row), rows.Length(row));
    }

    void AddPatched(const RowList& rows, size_t row, uint32_t address)
    {
        ShapeData shape = rows.Row(row);
        // Bytes of the row outside the block keep their own text.
        for (size_t i = 0; i < shape.bytes.size(); ++i) {
            const uint64_t at = uint64_t(address) + i;
            if (at < m_address || at >= uint64_t(m_address) + m_bytes.size())
                continue;
            shape.bytes[i] = ByteText::FromByte(m_bytes[at - m_address]);
        }
        m_builder.AddRow(shape);
    }

    // Rows for the serial's bytes that no row holds, below `limit`, each run
    // of them as one row.
    void AddUncoveredBefore(uint32_t limit)
    {
        // Covered bytes are stepped over, since AddPatched writes them as part of their row. They
        // also end a run, so a new row never reaches into an existing one.
        while (m_next < m_bytes.size() && uint64_t(m_address) + m_next < limit) {
            if (m_covered[m_next]) {
                ++m_next;
                continue;
            }
            size_t end = m_next;
            while (end < m_bytes.size() && !m_covered[end])
                ++end;
            m_builder.AddRow(m_address + static_cast<uint32_t>(m_next), &m_bytes[m_next],
                             end - m_next);
            m_next = end;
        }
    }

    const uint32_t m_address;
    const std::vector<uint8_t>& m_bytes;
    std::vector<bool> m_covered;
    size_t m_next = 0;
    RowListBuilder m_builder;
};

} // namespace

SharedRows MergeBytesIntoRows(const SharedRows& rows, uint32_t address,
                              const std::vector<uint8_t>& bytes)
{
    return Merger(address, bytes).Merge(rows.Pointer().get());
}
