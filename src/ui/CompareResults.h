#pragma once

#include "rows/RowList.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What one side of the compare dialog showed when it was compared: its rows
// and the texts typed over them. Shares the rows, copies nothing of them.
struct CompareSide {
    SharedRows rows;
    std::map<std::pair<int, int>, wxString> typed;

    // The cell's text as the grid showed it: typed, or the row's byte, or
    // empty past the row's end.
    wxString CellText(int row, int col) const;
};

// The outcomes of the comparisons run in one dialog. A comparison colours
// the rows both grids have, so the cells beyond the shorter grid keep what an
// earlier, longer comparison found. Nothing is kept per cell: the colour of a
// cell is worked out when the grid paints it, from the newest comparison
// that reached its row.
class CompareResults {
public:
    // A comparison of the first `rowCount` rows of both sides.
    void Record(CompareSide local, CompareSide memory, size_t rowCount);
    // Whether the texts of the cell differed in the newest comparison that
    // reached its row; nothing when no comparison reached it.
    std::optional<bool> IsDifferent(int row, int col) const;
    // Comparisons still deciding some row's colour (newest last).
    size_t KeptCount() const { return m_comparisons.size(); }

    // How many cells' texts differed in the newest comparison.
    size_t DifferenceCount() const { return m_differenceCount; }
    // Cells are numbered row * 16 + column. The first cell of the newest
    // comparison that differed after `cell`, or the first of all without one.
    std::optional<size_t> NextDifference(std::optional<size_t> cell) const;
    // The last differing cell before `cell`; none without one.
    std::optional<size_t> PreviousDifference(std::optional<size_t> cell) const;

private:
    struct Comparison {
        CompareSide local;
        CompareSide memory;
        size_t rowCount = 0;

        // Bit c set: the texts of column c of the row differed.
        uint16_t DifferingColumns(size_t row) const;
        // The first row from `row` on with a differing cell; `rowCount`
        // when none has one.
        size_t NextDifferingRow(size_t row) const;
        // How many rows from `row` on agree, found by comparing the bytes of
        // many rows at once; 0 when `row` cannot be settled so.
        size_t AgreeingRowsFrom(size_t row) const;
    };
    // Newest last; each reaches fewer rows than the one before it, since a
    // comparison reaching as far as an older one hides it entirely.
    std::vector<Comparison> m_comparisons;
    size_t m_differenceCount = 0;
    // The differing columns of the row last asked about: a grid asks about
    // every cell of a row in turn, several times a paint.
    struct AskedRow {
        size_t comparison = SIZE_MAX;
        size_t row = 0;
        uint16_t columns = 0;
    };
    mutable AskedRow m_asked;
};
