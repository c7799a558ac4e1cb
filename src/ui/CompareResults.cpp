#include "CompareResults.h"

#include <algorithm>
#include <iterator>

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

// Whether the two sides show different texts in the cell. Rows of an image
// are many: cells nobody typed into are compared as the rows' byte texts,
// without making a text of each.
bool CellsDiffer(const CompareSide& local, const CompareSide& memory, size_t row, size_t col)
{
    const std::pair<int, int> cell{static_cast<int>(row), static_cast<int>(col)};
    if (local.typed.count(cell) || memory.typed.count(cell))
        return local.CellText(cell.first, cell.second) != memory.CellText(cell.first, cell.second);
    const bool inLocal = row < local.rows.size() && col < local.rows->Length(row);
    const bool inMemory = row < memory.rows.size() && col < memory.rows->Length(row);
    if (!inLocal || !inMemory)
        return inLocal != inMemory;
    const ByteText a = local.rows->ByteTextAt(row, col);
    const ByteText b = memory.rows->ByteTextAt(row, col);
    return a.view() != b.view();
}

} // namespace

void CompareResults::Record(CompareSide local, CompareSide memory, size_t rowCount)
{
    m_differences.clear();
    for (size_t row = 0; row < rowCount; ++row) {
        for (size_t col = 0; col < kColumns; ++col) {
            if (CellsDiffer(local, memory, row, col))
                m_differences.push_back(row * kColumns + col);
        }
    }
    while (!m_comparisons.empty() && m_comparisons.back().rowCount <= rowCount)
        m_comparisons.pop_back();
    m_comparisons.push_back({std::move(local), std::move(memory), rowCount});
}

std::optional<size_t> CompareResults::NextDifference(std::optional<size_t> cell) const
{
    const auto next = cell ? std::upper_bound(m_differences.begin(), m_differences.end(), *cell)
                           : m_differences.begin();
    if (next == m_differences.end())
        return std::nullopt;
    return *next;
}

std::optional<size_t> CompareResults::PreviousDifference(std::optional<size_t> cell) const
{
    if (!cell)
        return std::nullopt;
    const auto after = std::lower_bound(m_differences.begin(), m_differences.end(), *cell);
    if (after == m_differences.begin())
        return std::nullopt;
    return *std::prev(after);
}

std::optional<bool> CompareResults::IsDifferent(int row, int col) const
{
    if (row < 0)
        return std::nullopt;
    for (auto it = m_comparisons.rbegin(); it != m_comparisons.rend(); ++it) {
        if (static_cast<size_t>(row) < it->rowCount)
            return it->local.CellText(row, col) != it->memory.CellText(row, col);
    }
    return std::nullopt;
}
