// The Data page's Flash and EEPROM tables and the NVR area choice.

#include "ConfirmMessageDialog.h"
#include "HexText.h"
#include "LanguageManager.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "RowGridTable.h"
#include "catalogue/DeviceCatalogue.h"
#include "rows/ImageFormats.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include <utility>

namespace {

// Row labels of the NVR area relabelling: the first 32 rows, 16 bytes each.
constexpr int kRelabelledRows = 32;
constexpr uint32_t kRowBytes = 16;

uint32_t HexOrZero(const wxString& text)
{
    uint32_t value = 0;
    if (!ParseHexText(std::string_view(ToRecordText(text)), value))
        return 0;
    return value;
}

std::vector<DeviceNVR> AreasOf(const wxString& deviceName)
{
    return DeviceCatalogue::GetInstance().FindDescription(deviceName).nvrAreas;
}

} // namespace

RowGridTable& MainFrame::DataTableOf(wxGrid& grid)
{
    if (auto* table = dynamic_cast<RowGridTable*>(grid.GetTable()))
        return *table;
    // The layout made the grid with a table of its own; putting ours in its
    // place forgets the column widths, so they are kept across.
    std::vector<int> widths;
    for (int column = 0; column < grid.GetNumberCols(); ++column)
        widths.push_back(grid.GetColSize(column));
    auto* table = new RowGridTable;
    grid.SetTable(table, true, wxGrid::wxGridSelectCells);
    for (int column = 0; column < grid.GetNumberCols() && column < int(widths.size()); ++column)
        grid.SetColSize(column, widths[column]);
    return *table;
}

void MainFrame::FillDataGrid(wxGrid& grid, const SharedRows& rows)
{
    RowGridTable& table = DataTableOf(grid);
    // Both grids label a row whose address text does not parse with the Flash
    // start.
    const uint32_t base =
        HexOrZero(DeviceCatalogue::GetInstance().GetCurrentDescription().core.flashAddress);
    grid.ClearSelection();
    // Colours of edited cells last until the next fill.
    table.SetAttrProvider(new wxGridCellAttrProvider);
    table.ShowRows(rows, base);
    m_crcText = wxString::Format("0x%08X", table.ShownBytesChecksum());
}

void MainFrame::OnDataPageBuilt()
{
    // The layout's placeholder row only says what the table holds.
    m_propertyGridOptions->EnableProperty(m_propertyOptionPlaceholder, false);
    ShowLanguageOnPage(*m_panelData);
}

void MainFrame::ShowFlashData(const SharedRows& rows)
{
    EnsureDataPage();
    FillDataGrid(*m_gridFlash, rows);
    Log("Flash CRCCheck: " + m_crcText, LevelSuccess);
}

void MainFrame::ShowEepromData(const SharedRows& rows)
{
    EnsureDataPage();
    FillDataGrid(*m_gridEeprom, rows);
    Log("EEPROM CRCCheck: " + m_crcText, LevelSuccess);
}

void MainFrame::RefreshDataView(DataView view)
{
    // A view made again from the job as it stands now, after the engine
    // changed the job in place. Unlike a loaded image, this writes no
    // checksum line: nothing new came in.
    const ProgramConfigRecord& job = Manager().Config();
    EnsureDataPage();
    switch (view) {
    case DataView::Flash:
        FillDataGrid(*m_gridFlash, job.ProgramFlashData);
        break;
    case DataView::Eeprom:
        FillDataGrid(*m_gridEeprom, job.ProgramEEPROMData);
        break;
    case DataView::Options:
        ShowOptionTable(job, true);
        break;
    case DataView::Settings:
        ShowSettings(job);
        break;
    }
}

void MainFrame::ShowEepromAreas(const wxString& deviceName)
{
    EnsureDataPage();
    m_choiceEeprom->Clear();
    for (const DeviceNVR& area : AreasOf(deviceName))
        m_choiceEeprom->Append(area.name);
    if (m_choiceEeprom->GetCount() > 0)
        m_choiceEeprom->SetSelection(0);
}

void MainFrame::OnDataPageChanged(wxNotebookEvent& event)
{
    event.Skip();
    // The engine reads and writes NVR through the chosen area, so the list
    // keeps the user's choice while the target still has it, and otherwise
    // falls back to the first area rather than to none.
    const wxString chosen = m_choiceEeprom->GetStringSelection();
    m_choiceEeprom->Clear();
    for (const DeviceNVR& area : AreasOf(Manager().TargetId()))
        m_choiceEeprom->Append(area.name);
    if (m_choiceEeprom->GetCount() == 0)
        return;
    const int kept = chosen.empty() ? wxNOT_FOUND : m_choiceEeprom->FindString(chosen, true);
    m_choiceEeprom->SetSelection(kept != wxNOT_FOUND ? kept : 0);
}

void MainFrame::OnEepromChoice(wxCommandEvent& event)
{
    ShowNvrAreaLabels(event.GetString());
}

void MainFrame::ShowNvrAreaLabels(const wxString& areaName)
{
    uint32_t start = 0;
    // A later area of the same name wins, as in the sector dialog.
    for (const DeviceNVR& area : AreasOf(Manager().TargetId()))
        if (area.name == areaName)
            start = HexOrZero(area.value);
    RowGridTable& table = DataTableOf(*m_gridEeprom);
    for (int row = 0; row < kRelabelledRows; ++row)
        table.SetRowLabelValue(row, wxString::Format("0x%08X", start + kRowBytes * row));
    m_gridEeprom->ForceRefresh();
}

void MainFrame::CreateGridMenus()
{
    // The labels stay English here; the language module writes its own texts
    // each time the menu pops up.
    m_eepromMenu = std::make_unique<wxMenu>();
    const int loadId = wxWindow::NewControlId();
    const int saveId = wxWindow::NewControlId();
    const int generateId = wxWindow::NewControlId();
    m_eepromMenu->Append(loadId, "Load EEPROM Data");
    m_eepromMenu->Append(saveId, "Save EEPROM Data");
    m_eepromMenu->Append(generateId, "Generate Table");
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { LoadEepromData(); }, loadId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SaveTableData(DataView::Eeprom); }, saveId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { GenerateEepromTable(); }, generateId);

    m_flashMenu = std::make_unique<wxMenu>();
    const int saveFlashId = wxWindow::NewControlId();
    m_flashMenu->Append(saveFlashId, "Save Flash Data");
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SaveTableData(DataView::Flash); }, saveFlashId);
}

void MainFrame::OnFlashCellRightClick(wxGridEvent& event)
{
    wxUnusedVar(event);
    constexpr int FlashMenuKind = 1;
    LanguageManager::Instance().ApplyToPopupMenu(m_flashMenu.get(), FlashMenuKind);
    m_popupMenu(*this, *m_flashMenu);
}

void MainFrame::OnEepromCellRightClick(wxGridEvent& event)
{
    constexpr int EepromMenuKind = 2;
    m_eepromPopupRow = event.GetRow();
    LanguageManager::Instance().ApplyToPopupMenu(m_eepromMenu.get(), EepromMenuKind);
    m_popupMenu(*this, *m_eepromMenu);
}

void MainFrame::SetPopupMenuFunction(PopupMenuFunction function)
{
    m_popupMenu = function ? std::move(function) : PopupMenuFunction(PopupMenuAtMouse);
}

void MainFrame::LoadEepromData()
{
    constexpr int LoadEepromDialogKind = 6;
    ConfirmMessageDialog dialog(this, "Select binary file",
                                "Binary file:", ConfirmMessageDialog::InputAndBrowse, m_chooseFile);
    LanguageManager::Instance().ApplyToConfirmDialog(&dialog, LoadEepromDialogKind);
    if (ShowModalDialog(dialog) != wxID_OK || dialog.GetInput().empty())
        return;
    Manager().StartLoadEepromFile(dialog.GetInput());
}

void MainFrame::OnSelectFlashFile(wxCommandEvent& event)
{
    wxUnusedVar(event);
    FileChoice choice;
    choice.parent = this;
    choice.title = "Select Target File";
    choice.wildcard = ImageChooserFilter();
    choice.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString path = ChooseFile(choice);
    if (path.empty())
        return;
    m_comboBoxFlashFile->SetValue(path);
    // The recent paths live as long as the window: each once.
    if (m_comboBoxFlashFile->FindString(path, true) == wxNOT_FOUND)
        m_comboBoxFlashFile->Append(path);
    Manager().Config().TargetFile = ToRecordText(path);
    Manager().StartLoadFlashFile(m_comboBoxFlashFile->GetValue());
}

void MainFrame::OnFlashFileSelected(wxCommandEvent& event)
{
    m_comboBoxFlashFile->SetValue(event.GetString());
    Manager().StartLoadFlashFile(m_comboBoxFlashFile->GetValue());
}
