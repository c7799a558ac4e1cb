#pragma once

#include "rows/RowList.h"

#include <wx/grid.h>

#include <cstdint>
#include <map>
#include <utility>

// A grid's view of a row list: one grid row per data row, sixteen byte
// columns "0" to "F". Cells and labels are made when the grid paints them, so
// showing an image of millions of rows costs what one screen costs and the
// grid holds no copy of the bytes. The rows are shared, never changed here.
//
// Over the rows lie what the user did since the last fill: texts typed into
// cells and not yet taken into the rows, and relabelled rows. Both are dropped
// when new rows are shown.
class RowGridTable : public wxGridTableBase {
public:
    static constexpr int kColumns = 16;

    // Shows `rows`, telling the grid at once when their number changes. A row
    // is labelled with its address; one whose address text does not parse is
    // labelled with `baseAddress`.
    void ShowRows(const SharedRows& rows, uint32_t baseAddress);
    // Shows `rows` in place of the current ones and keeps what lies over them
    // (typed texts, labels, colours): an edit taken into the job.
    void ReplaceRows(const SharedRows& rows);
    const SharedRows& GetRows() const { return m_rows; }
    uint32_t GetBaseAddress() const { return m_baseAddress; }

    // CRC-16/MODBUS over exactly the bytes the cells show, row by row, from
    // 0xFFFF. A byte text that is not hexadecimal counts as its leading
    // hexadecimal digits (0 when it has none), an empty one as 0.
    uint32_t ShownBytesChecksum() const;

    // The address the row's label shows.
    uint32_t LabelAddress(size_t row) const;
    // Whether a typed text lies over the cell.
    bool HasTypedText(int row, int col) const;
    // Drops the typed text over one cell, so the cell shows its row's byte again.
    void DropTypedText(int row, int col);

    int GetNumberRows() override;
    int GetNumberCols() override { return kColumns; }
    wxString GetValue(int row, int col) override;
    // A text typed into a cell: held over the rows until the page takes it
    // into the job or drops it.
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetRowLabelValue(int row) override;
    void SetRowLabelValue(int row, const wxString& label) override;
    wxString GetColLabelValue(int col) override;

private:
    // The text of a byte of the rows; empty past a row's end or the last row.
    wxString RowCellText(int row, int col) const;
    void TellGridRowCount(int before, int after);

    SharedRows m_rows;
    uint32_t m_baseAddress = 0;
    std::map<std::pair<int, int>, wxString> m_typedTexts;
    std::map<int, wxString> m_rowLabels;
};
