#pragma once

#include "CompareResults.h"
#include "RowGridTable.h"

#include <memory>

// One grid of the compare dialog: the data rows shown as they are, sixteen
// bytes to a row, each row labelled with its own address text. The text
// colour of a cell comes from the dialog's comparisons when the grid asks
// for it: red where the two grids' texts differed, black where they agreed.
class CompareGridTable : public RowGridTable {
public:
    // `firstLabel` labels the one empty row the grid starts with;
    // `columnFormat` the columns until the first fill.
    CompareGridTable(const wxString& firstLabel, const wxString& columnFormat,
                     std::shared_ptr<const CompareResults> results);
    ~CompareGridTable() override;

    // Clears every cell and shows `lines`; with no lines the grid keeps its
    // rows and their labels, emptied.
    void Fill(const SharedRows& lines);
    // What the grid shows now, for a comparison.
    CompareSide Shown() const;

    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    wxString m_columnFormat;
    std::shared_ptr<const CompareResults> m_results;
    // The texts typed over the rows since the last fill.
    std::map<std::pair<int, int>, wxString> m_typed;
    wxGridCellAttr* m_differentAttr;
    wxGridCellAttr* m_equalAttr;
};
