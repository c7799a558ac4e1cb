#include "CompareResults.h"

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

void CompareResults::Record(CompareSide local, CompareSide memory, size_t rowCount)
{
    while (!m_comparisons.empty() && m_comparisons.back().rowCount <= rowCount)
        m_comparisons.pop_back();
    m_comparisons.push_back({std::move(local), std::move(memory), rowCount});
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
