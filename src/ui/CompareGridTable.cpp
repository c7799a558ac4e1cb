/*
 * Backs a grid with a shared row list and a map of the texts typed over it. Fill swaps the rows
 * and drops the typed texts, SetValue adds to them, and Shown hands out both as one side of a
 * comparison. GetAttr reads the outcome back through the shared results and answers with one of
 * two attributes made in the constructor.
 */
#include "CompareGridTable.h"

#include "CompareLabelRenderer.h"

namespace {

SharedRows OneEmptyRow(const wxString& label)
{
    RowListBuilder builder;
    builder.AddTextRow(label.ToStdString(), nullptr, 0);
    return builder.Build();
}

// The same rows, addresses as they were written, without bytes.
SharedRows WithoutBytes(const SharedRows& rows)
{
    RowListBuilder builder;
    builder.Reserve(rows.size(), 0);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (const std::string* kept = rows->KeptAddress(row))
            builder.AddTextRow(*kept, nullptr, 0);
        else
            builder.AddRow(rows->Address(row), nullptr, 0);
    }
    return builder.Build();
}

wxGridCellAttr* TextColourAttr(const wxColour& colour)
{
    auto* attr = new wxGridCellAttr;
    attr->SetTextColour(colour);
    return attr;
}

} // namespace

CompareGridTable::CompareGridTable(const wxString& firstLabel, const wxString& columnFormat,
                                   std::shared_ptr<const CompareResults> results)
    : m_columnFormat(columnFormat), m_results(std::move(results)),
      m_differentAttr(TextColourAttr(wxColour(255, 0, 0))),
      m_equalAttr(TextColourAttr(wxColour(0, 0, 0)))
{
    SetAttrProvider(new CompareLabelProvider);
    ShowRows(OneEmptyRow(firstLabel), 0);
}

CompareGridTable::~CompareGridTable()
{
    // Gives back the constructor's own references; an attribute deletes itself when its last
    // reference goes.
    m_differentAttr->DecRef();
    m_equalAttr->DecRef();
}

void CompareGridTable::Fill(const SharedRows& lines)
{
    // Column labels are hexadecimal from the first fill on, padded to two places: column 10 reads
    // " A".
    m_columnFormat = "%2X";
    m_typed.clear();
    // The emptied rows are a new list, so a side taken earlier through Shown still has its bytes.
    ShowRows(lines.empty() ? WithoutBytes(GetRows()) : lines, 0);
}

CompareSide CompareGridTable::Shown() const
{
    return {GetRows(), m_typed};
}

wxString CompareGridTable::GetRowLabelValue(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= GetRows().size())
        return wxString();
    return wxString::FromAscii(GetRows()->AddressText(static_cast<size_t>(row)).c_str());
}

wxString CompareGridTable::GetColLabelValue(int col)
{
    return wxString::Format(m_columnFormat, col);
}

void CompareGridTable::SetValue(int row, int col, const wxString& value)
{
    RowGridTable::SetValue(row, col, value);
    // Asked after the base class has handled the value, so only a cell it then reports as typed is
    // recorded.
    if (HasTypedText(row, col))
        m_typed[{row, col}] = value;
}

wxGridCellAttr* CompareGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind)
{
    const std::optional<bool> different =
        m_results ? m_results->IsDifferent(row, col) : std::nullopt;
    if (!different)
        return nullptr;
    wxGridCellAttr* attr = *different ? m_differentAttr : m_equalAttr;
    // The grid releases the attribute after use; without this extra reference the shared one would
    // be destroyed while the table still points to it.
    attr->IncRef();
    return attr;
}
