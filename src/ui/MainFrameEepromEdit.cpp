// Editing the EEPROM grid: a typed byte is held in its cell until it is
// validated, then written into the job's EEPROM rows; and the table the
// popup's Generate Table builds from the device's EEPROM area.

#include "HexText.h"
#include "MainFrame.h"
#include "NumberText.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "RowGridTable.h"
#include "catalogue/DeviceCatalogue.h"

#include <wx/combobox.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t kRowBytes = RowGridTable::kColumns;
// The largest table Generate Table builds: the largest image the program
// takes. A size past it is a description fault, not a table to build.
constexpr uint64_t kLargestTableBytes = uint64_t(1) << 30;
const wxColour kEditedColour(255, 0, 0);

void CopyRow(const RowList& rows, size_t row, RowListBuilder& builder)
{
    if (rows.HasKeptTexts(row))
        builder.AddRow(rows.Row(row));
    else
        builder.AddRow(rows.Address(row), rows.Values(row), rows.Length(row));
}

// The job's rows with the byte at (row, column) set to `text`. A row just past
// the last one is added with `newRowAddress`. A column past the row's end
// fills the gap with "00", so the typed byte lands where the user put it and
// the row stays one run of bytes; the row's old length is `oldLength`.
SharedRows WithByte(const RowList& rows, size_t row, size_t column, const ByteText& text,
                    uint32_t newRowAddress, size_t& oldLength)
{
    ShapeData edited;
    if (row < rows.size())
        edited = rows.Row(row);
    else
        edited.address = FormatAddressText(newRowAddress);
    oldLength = edited.bytes.size();
    while (edited.bytes.size() < column)
        edited.bytes.push_back("00");
    if (column < edited.bytes.size())
        edited.bytes[column] = text;
    else
        edited.bytes.push_back(text);

    RowListBuilder builder;
    builder.Reserve(rows.size() + 1, rows.ByteCount() + kRowBytes);
    for (size_t index = 0; index < rows.size() || index == row; ++index) {
        if (index == row)
            builder.AddRow(edited);
        else
            CopyRow(rows, index, builder);
    }
    return builder.Build();
}

} // namespace

void MainFrame::OnEepromCellChanging(wxGridEvent& event)
{
    event.Skip();
    m_eepromEditRow = event.GetRow();
    m_eepromEditColumn = event.GetCol();
    m_eepromEditBefore = m_gridEeprom->GetCellValue(event.GetRow(), event.GetCol());
}

void MainFrame::OnEepromCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int column = event.GetCol();
    // Before the first fill the grid holds the layout's one empty row and no
    // job data to write into.
    auto* shown = dynamic_cast<RowGridTable*>(m_gridEeprom->GetTable());
    if (!shown)
        return;
    RowGridTable& table = *shown;
    wxString text = m_gridEeprom->GetCellValue(row, column).Upper();
    if (!ValidateEepromByte(row, column, text)) {
        // The cell shows the job's byte again; the job is untouched.
        table.DropTypedText(row, column);
        m_gridEeprom->RefreshBlock(row, column, row, column);
        return;
    }
    ProgramConfigRecord& job = Manager().Config();
    const RowList& rows = *job.ProgramEEPROMData;
    const size_t dataRow = static_cast<size_t>(row);
    // An empty text past the row's end adds nothing.
    if (text.empty() && (dataRow >= rows.size() || size_t(column) >= rows.Length(dataRow))) {
        table.DropTypedText(row, column);
        m_gridEeprom->RefreshBlock(row, column, row, column);
        return;
    }
    size_t oldLength = 0;
    job.ProgramEEPROMData =
        WithByte(rows, dataRow, static_cast<size_t>(column), ByteText(ToRecordText(text)),
                 table.LabelAddress(dataRow), oldLength);
    table.DropTypedText(row, column);
    table.ReplaceRows(job.ProgramEEPROMData);
    // The typed byte and any padding before it are edits of the user's.
    for (int edited = std::min<int>(static_cast<int>(oldLength), column); edited <= column;
         ++edited)
        m_gridEeprom->SetCellTextColour(row, edited, kEditedColour);
    m_gridEeprom->ForceRefresh();
}

bool MainFrame::ValidateEepromByte(int row, int column, wxString& text)
{
    if (text.empty()) {
        const bool lastColumn = column + 1 >= RowGridTable::kColumns;
        if (lastColumn || m_gridEeprom->GetCellValue(row, column + 1).empty())
            return true;
        // A hole inside a row would shift every byte after it.
        text = "00";
    } else if (text.length() == 1) {
        text = "0" + text;
    } else if (text.length() > 2) {
        ShowError("Input data too lenght, please use 2 character!");
        return false;
    }
    wxString message;
    if (!ValidateHexAddress(text, message)) {
        ShowError(message);
        return false;
    }
    return true;
}

void MainFrame::GenerateEepromTable()
{
    // A Settings page not built yet has no device: nothing has shown one there.
    if (!m_comboBoxDevice || m_comboBoxDevice->GetValue().empty()) {
        ShowWarning("Select the device config.");
        return;
    }
    const DeviceCore core = DeviceCatalogue::GetInstance().GetCurrentDescription().core;
    uint32_t start = 0;
    if (!ParseHexText(std::string_view(ToRecordText(core.eepromAddress)), start)) {
        ShowError("The EEPROM address error.");
        return;
    }
    int64_t size = 0;
    int notation = kNotationDecimal;
    // A size too large for any image would build millions of rows for nothing.
    if (!ParseNumberText(core.eepromSize, &size, &notation) || notation != kNotationDecimal ||
        size < 0 || uint64_t(size) > kLargestTableBytes) {
        ShowError("The EEPROM Size error.");
        return;
    }
    const size_t rowCount = static_cast<size_t>(size) / kRowBytes;
    const std::vector<ByteText> empty(kRowBytes);
    RowListBuilder builder;
    builder.Reserve(rowCount, rowCount * kRowBytes);
    for (size_t row = 0; row < rowCount; ++row) {
        const std::string address =
            wxString::Format("%08X", start + uint32_t(kRowBytes * row)).utf8_string();
        builder.AddTextRow(address, empty.data(), empty.size());
    }
    ProgramConfigRecord& job = Manager().Config();
    job.ProgramEEPROMData = builder.Build();
    FillDataGrid(*m_gridEeprom, job.ProgramEEPROMData);
}
