/*
 * Serves shared rows of bytes to a wxGrid, making each cell's text when the grid asks for it.
 * Typed texts and replaced row labels lie in maps over the rows: lookups try the maps first, and
 * edits never reach the rows. Swapping the rows tells the grid how far their number changed and
 * repaints it. The checksum is taken from the rows themselves, so typed texts do not count in it.
 */
#include "RowGridTable.h"

#include "Crc16.h"
#include "HexText.h"

#include <algorithm>
#include <climits>

namespace {

// The value a checksum takes for a byte text that is not canonical: its
// leading hexadecimal digits (after an optional "0x"), low eight bits kept.
uint8_t LeadingHexByte(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    uint32_t value = 0;
    for (char digit : text) {
        int nibble;
        if (digit >= '0' && digit <= '9')
            nibble = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            nibble = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            nibble = digit - 'A' + 10;
        else
            break;
        // Masking at each digit keeps the last two: "1A5" gives 0x01, 0x1A, then 0xA5. A text with
        // no leading digit stays 0.
        value = ((value << 4) | static_cast<uint32_t>(nibble)) & 0xFFu;
    }
    return static_cast<uint8_t>(value);
}

bool IsCellInside(int row, int col, size_t rowCount)
{
    return row >= 0 && col >= 0 && col < RowGridTable::kColumns &&
           static_cast<size_t>(row) < rowCount;
}

} // namespace

void RowGridTable::ShowRows(const SharedRows& rows, uint32_t baseAddress)
{
    // Counted before the assignment, because GetNumberRows reads m_rows.
    const int before = GetNumberRows();
    m_rows = rows;
    m_baseAddress = baseAddress;
    m_typedTexts.clear();
    m_rowLabels.clear();
    TellGridRowCount(before, GetNumberRows());
}

// Unlike ShowRows, this keeps the base address, typed texts and labels; these go by position, so
// they now cover the new rows.
void RowGridTable::ReplaceRows(const SharedRows& rows)
{
    const int before = GetNumberRows();
    m_rows = rows;
    TellGridRowCount(before, GetNumberRows());
}

void RowGridTable::TellGridRowCount(int before, int after)
{
    wxGrid* grid = GetView();
    if (!grid)
        return;
    grid->BeginBatch();
    if (after < before) {
        // Rows go from the end: from 10 to 7, the message says 3 rows deleted at position 7.
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
        grid->ProcessTableMessage(message);
    } else if (after > before) {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
        grid->ProcessTableMessage(message);
    }
    grid->EndBatch();
    // The same number of rows may hold other bytes.
    grid->ForceRefresh();
}

uint32_t RowGridTable::ShownBytesChecksum() const
{
    uint32_t checksum = 0xFFFF;
    const RowList& rows = *m_rows;
    for (size_t row = 0; row < rows.size(); ++row) {
        // Bytes past the last column are not shown and do not count; a short row adds only the
        // bytes it has.
        const size_t shown = std::min<size_t>(rows.Length(row), kColumns);
        if (!rows.HasKeptTexts(row)) {
            UpdateCrc16ByTable(rows.Values(row), shown, checksum);
            continue;
        }
        for (size_t index = 0; index < shown; ++index) {
            // A kept byte counts by its text, the others by their stored value, so such a row goes
            // in byte by byte.
            const uint8_t value = rows.IsKeptByte(row, index)
                                      ? LeadingHexByte(rows.ByteTextAt(row, index).view())
                                      : rows.Values(row)[index];
            UpdateCrc16ByTable(&value, 1, checksum);
        }
    }
    return checksum;
}

uint32_t RowGridTable::LabelAddress(size_t row) const
{
    // Address 0 is a real address (an image built to start at 0): the row
    // shows it. Only an address text that is no number at all falls back on
    // the base, having nothing of its own to show.
    if (const std::string* kept = m_rows->KeptAddress(row)) {
        uint32_t address = 0;
        return ParseHexText(*kept, address) ? address : m_baseAddress;
    }
    return m_rows->Address(row);
}

int RowGridTable::GetNumberRows()
{
    // wxGrid counts rows in an int, so a larger count is capped rather than wrapping to a negative
    // one.
    return static_cast<int>(std::min<size_t>(m_rows.size(), INT_MAX));
}

wxString RowGridTable::RowCellText(int row, int col) const
{
    if (!IsCellInside(row, col, m_rows.size()))
        return wxString();
    const size_t index = static_cast<size_t>(col);
    // A row may be shorter than the grid is wide; the cells past its end are blank.
    if (index >= m_rows->Length(static_cast<size_t>(row)))
        return wxString();
    return wxString::FromAscii(m_rows->ByteTextAt(static_cast<size_t>(row), index).c_str());
}

wxString RowGridTable::GetValue(int row, int col)
{
    // A typed text wins even when it is empty, so a cleared cell stays blank although its row
    // still holds a byte.
    const auto typed = m_typedTexts.find({row, col});
    if (typed != m_typedTexts.end())
        return typed->second;
    return RowCellText(row, col);
}

void RowGridTable::SetValue(int row, int col, const wxString& value)
{
    if (!IsCellInside(row, col, m_rows.size()))
        return;
    m_typedTexts[{row, col}] = value;
}

bool RowGridTable::HasTypedText(int row, int col) const
{
    return m_typedTexts.count({row, col}) != 0;
}

void RowGridTable::DropTypedText(int row, int col)
{
    // The row's own text shows again; a cell without a typed text is left as it is.
    m_typedTexts.erase({row, col});
}

bool RowGridTable::IsEmptyCell(int row, int col)
{
    return GetValue(row, col).empty();
}

wxString RowGridTable::GetRowLabelValue(int row)
{
    // Looked up before the range check, so a label set for a row beyond the data is still
    // returned.
    const auto relabelled = m_rowLabels.find(row);
    if (relabelled != m_rowLabels.end())
        return relabelled->second;
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return wxString();
    // Padded to eight digits: address 0x100 reads "0x00000100".
    return wxString::Format("0x%08X", LabelAddress(static_cast<size_t>(row)));
}

void RowGridTable::SetRowLabelValue(int row, const wxString& label)
{
    if (row >= 0)
        m_rowLabels[row] = label;
}

wxString RowGridTable::GetColLabelValue(int col)
{
    return wxString::Format("%X", col);
}
