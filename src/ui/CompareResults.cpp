#include "CompareResults.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

wxString CompareSide::CellText(int row, int col) const
{
    const auto typedText = typed.find({row, col});
    if (typedText != typed.end())
        return typedText->second;
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows.size())
        return wxString();
    const size_t index = static_cast<size_t>(col);
    if (index >= rows->Length(static_cast<size_t>(row)))
        return wxString();
    return wxString::FromAscii(rows->ByteTextAt(static_cast<size_t>(row), index).c_str());
}

namespace {

constexpr size_t kColumns = 16;
constexpr uint16_t kAllColumns = 0xFFFF;

bool HasTypedRow(const CompareSide& side, size_t row)
{
    if (side.typed.empty())
        return false;
    const auto found = side.typed.lower_bound({static_cast<int>(row), 0});
    return found != side.typed.end() && found->first.first == static_cast<int>(row);
}

bool HasKeptRow(const CompareSide& side, size_t row)
{
    return row < side.rows.size() && side.rows->HasKeptTexts(row);
}

// The rows from `row` on with no typed text over them (all, when none).
size_t UntypedRowsFrom(const CompareSide& side, size_t row)
{
    const auto found = side.typed.lower_bound({static_cast<int>(row), 0});
    if (found == side.typed.end())
        return SIZE_MAX;
    return static_cast<size_t>(found->first.first) - row;
}

size_t RowLength(const CompareSide& side, size_t row)
{
    return row < side.rows.size() ? side.rows->Length(row) : 0;
}

// Whether the two sides show different texts in the cell, text by text.
bool CellTextsDiffer(const CompareSide& local, const CompareSide& memory, size_t row, size_t col)
{
    const int r = static_cast<int>(row);
    const int c = static_cast<int>(col);
    if (local.typed.count({r, c}) || memory.typed.count({r, c}))
        return local.CellText(r, c) != memory.CellText(r, c);
    const bool inLocal = col < RowLength(local, row);
    const bool inMemory = col < RowLength(memory, row);
    if (!inLocal || !inMemory)
        return inLocal != inMemory;
    return local.rows->ByteTextAt(row, col).view() != memory.rows->ByteTextAt(row, col).view();
}

} // namespace

uint16_t CompareResults::Comparison::DifferingColumns(size_t row) const
{
    uint16_t columns = 0;
    // Typed or kept texts are compared as texts; the rows of an image are
    // many and canonical, so their byte values stand for their texts.
    if (HasTypedRow(local, row) || HasTypedRow(memory, row) || HasKeptRow(local, row) ||
        HasKeptRow(memory, row)) {
        for (size_t col = 0; col < kColumns; ++col) {
            if (CellTextsDiffer(local, memory, row, col))
                columns |= uint16_t(1u << col);
        }
        return columns;
    }
    const size_t localLength = std::min(RowLength(local, row), kColumns);
    const size_t memoryLength = std::min(RowLength(memory, row), kColumns);
    const size_t shared = std::min(localLength, memoryLength);
    if (shared > 0) {
        const uint8_t* a = local.rows->Values(row);
        const uint8_t* b = memory.rows->Values(row);
        // Most rows of two images agree whole.
        if (localLength == memoryLength && std::memcmp(a, b, shared) == 0)
            return 0;
        for (size_t col = 0; col < shared; ++col) {
            if (a[col] != b[col])
                columns |= uint16_t(1u << col);
        }
    }
    // Past the shorter row an empty cell meets a byte.
    const size_t longer = std::max(localLength, memoryLength);
    for (size_t col = shared; col < longer; ++col)
        columns |= uint16_t(1u << col);
    return columns;
}

// Two images mostly agree: their bytes are compared a span of rows at a
// time, and only where a span differs is it read row by row.
size_t CompareResults::Comparison::AgreeingRowsFrom(size_t row) const
{
    const RowList::RowSpan a = local.rows->PlainSpanFrom(row);
    const RowList::RowSpan b = memory.rows->PlainSpanFrom(row);
    // Columns past the sixteenth are not shown, so bytes there do not count.
    if (a.length != b.length || a.length > kColumns)
        return 0;
    const size_t rows = std::min({a.rows, b.rows, rowCount - row, UntypedRowsFrom(local, row),
                                  UntypedRowsFrom(memory, row)});
    // A block of rows at a time, then the rows of the block that differs.
    constexpr size_t kBlockRows = 64;
    size_t agreeing = 0;
    while (agreeing < rows) {
        const size_t block = std::min(kBlockRows, rows - agreeing);
        const size_t offset = agreeing * a.length;
        if (std::memcmp(a.bytes + offset, b.bytes + offset, block * a.length) != 0)
            break;
        agreeing += block;
    }
    while (agreeing < rows &&
           std::memcmp(a.bytes + agreeing * a.length, b.bytes + agreeing * a.length, a.length) == 0)
        ++agreeing;
    return agreeing;
}

size_t CompareResults::Comparison::NextDifferingRow(size_t row) const
{
    while (row < rowCount) {
        if (const size_t agreeing = AgreeingRowsFrom(row)) {
            row += agreeing;
            continue;
        }
        if (DifferingColumns(row) != 0)
            return row;
        ++row;
    }
    return rowCount;
}

void CompareResults::Record(CompareSide local, CompareSide memory, size_t rowCount)
{
    while (!m_comparisons.empty() && m_comparisons.back().rowCount <= rowCount)
        m_comparisons.pop_back();
    m_comparisons.push_back({std::move(local), std::move(memory), rowCount});
    m_asked = AskedRow();
    // Only the count is kept: a step to the next difference looks for it
    // then, so a comparison costs no list of every differing cell.
    const Comparison& newest = m_comparisons.back();
    m_differenceCount = 0;
    for (size_t row = newest.NextDifferingRow(0); row < rowCount;
         row = newest.NextDifferingRow(row + 1))
        m_differenceCount += static_cast<size_t>(__builtin_popcount(newest.DifferingColumns(row)));
}

std::optional<size_t> CompareResults::NextDifference(std::optional<size_t> cell) const
{
    if (m_comparisons.empty())
        return std::nullopt;
    const Comparison& newest = m_comparisons.back();
    size_t row = cell ? *cell / kColumns : 0;
    // The columns after the cell's own, in its row; every column after it.
    const uint16_t from = cell ? uint16_t((kAllColumns << (*cell % kColumns)) << 1) : kAllColumns;
    if (row < newest.rowCount) {
        const uint16_t columns = newest.DifferingColumns(row) & from;
        if (columns != 0)
            return row * kColumns + static_cast<size_t>(__builtin_ctz(columns));
        row = newest.NextDifferingRow(row + 1);
    }
    if (row < newest.rowCount)
        return row * kColumns + static_cast<size_t>(__builtin_ctz(newest.DifferingColumns(row)));
    return std::nullopt;
}

std::optional<size_t> CompareResults::PreviousDifference(std::optional<size_t> cell) const
{
    if (!cell || m_comparisons.empty())
        return std::nullopt;
    const Comparison& newest = m_comparisons.back();
    size_t row = *cell / kColumns;
    // The columns before the cell's own.
    uint16_t before = uint16_t((1u << (*cell % kColumns)) - 1);
    if (row >= newest.rowCount) {
        row = newest.rowCount;
        before = kAllColumns;
        if (row == 0)
            return std::nullopt;
        --row;
    }
    for (;; before = kAllColumns) {
        const uint16_t columns = newest.DifferingColumns(row) & before;
        if (columns != 0)
            return row * kColumns + static_cast<size_t>(31 - __builtin_clz(columns));
        if (row == 0)
            return std::nullopt;
        --row;
    }
}

std::optional<bool> CompareResults::IsDifferent(int row, int col) const
{
    if (row < 0)
        return std::nullopt;
    for (size_t index = m_comparisons.size(); index-- > 0;) {
        const Comparison& comparison = m_comparisons[index];
        if (static_cast<size_t>(row) >= comparison.rowCount)
            continue;
        // Past the sixteenth column both grids show nothing.
        if (col < 0 || static_cast<size_t>(col) >= kColumns)
            return false;
        if (m_asked.comparison != index || m_asked.row != static_cast<size_t>(row))
            m_asked = {index, static_cast<size_t>(row),
                       comparison.DifferingColumns(static_cast<size_t>(row))};
        return (m_asked.columns >> col) & 1u;
    }
    return std::nullopt;
}
