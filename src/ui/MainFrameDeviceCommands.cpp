// The device operation commands of the tool bar and the Tool menu. Each checks
// its precondition here, on the GUI thread, writes its progress line and asks
// the engine to start; the engine's completion reports the outcome.

#include "MainFrame.h"

#include "ConfirmMessageDialog.h"
#include "LanguageManager.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "RowGridTable.h"

namespace {

// The Data page's tables, in the order of m_notebookData's pages.
constexpr int kFlashPage = 0;
constexpr int kEepromPage = 1;

} // namespace

void MainFrame::OnConnect(wxCommandEvent&)
{
    Manager().StartConnect();
}

void MainFrame::OnStart(wxCommandEvent&)
{
    // The box needs a device to program; which memories take part is the
    // job's own business, so the selection is not checked here.
    if (Manager().Config().MemoryDeviceName.empty()) {
        ShowMessage(MessageKind::Warning, "Not device config be selected.");
        return;
    }
    Log("Start Programming...", LevelNormal);
    Manager().StartSequence();
}

void MainFrame::StartMemoryOperation(const wxString& logText, void (ProgramManager::*start)())
{
    ProgramManager& manager = Manager();
    // Read in place: copying the job only to look at three flags is not free.
    const ProgramConfigRecord& config = manager.Config();
    if (!config.MemorySelectFlash && !config.MemorySelectEEPROM && !config.MemorySelectOptions) {
        ShowMessage(MessageKind::Warning, "Not memory unit be selected.");
        return;
    }
    Log(logText, LevelNormal);
    (manager.*start)();
}

void MainFrame::OnBlankCheck(wxCommandEvent&)
{
    StartMemoryOperation("Blank Check...", &ProgramManager::StartBlankCheck);
}

void MainFrame::OnErase(wxCommandEvent&)
{
    StartMemoryOperation("Erase...", &ProgramManager::StartErase);
}

void MainFrame::OnProgram(wxCommandEvent&)
{
    StartMemoryOperation("Programming...", &ProgramManager::StartProgram);
}

void MainFrame::OnVerify(wxCommandEvent&)
{
    StartMemoryOperation("Verify...", &ProgramManager::StartVerify);
}

void MainFrame::StartMemoryUnitCommand(bool read)
{
    ProgramManager& manager = Manager();
    switch (m_notebookData->GetSelection()) {
    case kFlashPage:
        manager.SetSelectedMemoryUnit(MemoryUnit::Flash);
        Log(read ? "Read flash..." : "Write flash...", LevelNormal);
        break;
    case kEepromPage:
        manager.SetSelectedMemoryUnit(MemoryUnit::Eeprom);
        // Reads and writes of NVR go to the area chosen on the page. A write
        // first labels the table with that area's addresses, so the grid shows
        // where its rows go, whichever way the table came (read, loaded,
        // generated). With no area chosen the engine refuses an NVR write.
        manager.SetSelectedNvrAreaName(m_choiceEeprom->GetStringSelection());
        if (!read && m_choiceEeprom->GetSelection() != wxNOT_FOUND)
            ShowNvrAreaLabels(m_choiceEeprom->GetStringSelection());
        Log(read ? "Read EEPROM..." : "Write EEPROM...", LevelNormal);
        break;
    default:
        manager.SetSelectedMemoryUnit(MemoryUnit::Options);
        Log(read ? "Read options..." : "Write options...", LevelNormal);
        break;
    }
    if (read)
        manager.StartReadMemUnit();
    else
        manager.StartWriteMemUnit();
}

void MainFrame::OnReadClicked(wxCommandEvent&)
{
    StartMemoryUnitCommand(true);
}

void MainFrame::OnWriteClicked(wxCommandEvent&)
{
    StartMemoryUnitCommand(false);
}

std::optional<SharedRows> MainFrame::TableRowsForWrite(DataView view)
{
    wxGrid* grid = nullptr;
    if (view == DataView::Flash)
        grid = m_gridFlash;
    else if (view == DataView::Eeprom)
        grid = m_gridEeprom;
    // Edited EEPROM cells are in the job's rows the table shows, so the rows
    // the table holds are exactly what the user sees.
    auto* table = grid ? dynamic_cast<RowGridTable*>(grid->GetTable()) : nullptr;
    if (!table)
        return std::nullopt;
    if (view != DataView::Eeprom)
        return table->GetRows();
    // A row goes where its label says: an NVR area's labels lie over the
    // addresses the rows were read or loaded with. The EEPROM table is a few
    // hundred rows at most, so the copy is small.
    const SharedRows& rows = table->GetRows();
    bool moved = false;
    for (size_t row = 0; row < rows->size() && !moved; ++row)
        moved = table->GetRowLabelValue(static_cast<int>(row)) !=
                wxString::Format("0x%08X", table->LabelAddress(row));
    if (!moved)
        return rows;
    RowListBuilder relabelled;
    for (size_t row = 0; row < rows->size(); ++row) {
        ShapeData shaped = rows->Row(row);
        shaped.address = ToRecordText(table->GetRowLabelValue(static_cast<int>(row)));
        relabelled.AddRow(shaped);
    }
    return SharedRows(relabelled.Build());
}

void MainFrame::OnClearTarget(wxCommandEvent&)
{
    Manager().StartClearTarget();
}

void MainFrame::OnUseExternalPower(wxCommandEvent& event)
{
    // Only the job changes: the next exchange with the box carries the flag.
    Manager().Config().UserExternalPower = event.IsChecked();
}

void MainFrame::OnEncryptChip(wxCommandEvent&)
{
    // The engine reads the protection state first and asks ConfirmEncrypt.
    Manager().EncryptChip();
}

bool MainFrame::ConfirmEncrypt()
{
    // The language file's texts for the encrypt confirmation.
    constexpr int EncryptDialogKind = 4;
    ConfirmMessageDialog dialog(
        this, "Encrypt", "Input chip encrypt:", ConfirmMessageDialog::Confirmation, m_chooseFile);
    LanguageManager::Instance().ApplyToConfirmDialog(&dialog, EncryptDialogKind);
    return ShowModalDialog(dialog) == wxID_OK;
}
