// The GUI thread's side of read-back, table writes, single-address
// operations, protection, target clearing and the version query: what each
// request takes when posted, and how its completion applies the outcome.

#include "ProgramManager.h"

#include "ReadBackRequests.h"

namespace {

constexpr int kReadPulseMs = 100;
constexpr int kWritePulseMs = 250;
constexpr int kDevicePulseMs = 100;

IEngineWindow::DataView ViewOfUnit(int unit)
{
    return unit == MemoryUnit::Eeprom ? IEngineWindow::DataView::Eeprom
                                      : IEngineWindow::DataView::Flash;
}

} // namespace

// ---- Start operations ---------------------------------------------------------------

void ProgramManager::StartReadMemUnit()
{
    MemoryUnitState unit;
    unit.unit = m_selectedMemoryUnit;
    unit.nvrAreaName = m_selectedNvrAreaName;
    Post(WorkerQueue::Program, kReadPulseMs, new ReadMemUnitRequest(this, Snapshot(), unit));
}

void ProgramManager::StartWriteMemUnit()
{
    MemoryUnitState unit;
    unit.unit = m_selectedMemoryUnit;
    unit.nvrAreaName = m_selectedNvrAreaName;
    // The rows the table shows now; the job's rows when the window gives none.
    std::optional<SharedRows> shown;
    if (m_window && unit.unit != MemoryUnit::Options)
        shown = m_window->TableRowsForWrite(ViewOfUnit(unit.unit));
    if (shown)
        unit.tableRows = *shown;
    else
        unit.tableRows = unit.unit == MemoryUnit::Eeprom ? m_config.ProgramEEPROMData
                                                         : m_config.ProgramFlashData;
    Post(WorkerQueue::Program, kWritePulseMs, new WriteMemUnitRequest(this, Snapshot(), unit));
}

namespace {

SingleAddressState TakeDialog(const SingleAddressDialogLink& link)
{
    SingleAddressState single;
    single.dialog = link;
    if (std::shared_ptr<ISingleAddressDialog> dialog = link.lock()) {
        single.hadDialog = true;
        single.addressText = dialog->GetAddressText();
        single.valueText = dialog->GetValueText();
    }
    return single;
}

} // namespace

void ProgramManager::StartReadSignalAddr(SingleAddressDialogLink dialog)
{
    Post(WorkerQueue::Program, kDevicePulseMs,
         new ReadSignalAddrRequest(this, Snapshot(), TakeDialog(dialog)));
}

void ProgramManager::StartWriteSingleAddr(SingleAddressDialogLink dialog)
{
    Post(WorkerQueue::Program, kDevicePulseMs,
         new WriteSingleAddrRequest(this, Snapshot(), TakeDialog(dialog)));
}

void ProgramManager::EncryptChip()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new EncryptChipRequest(this, Snapshot()));
}

void ProgramManager::StartClearTarget()
{
    Post(WorkerQueue::Program, kDevicePulseMs, new ExitProgramRequest(this, Snapshot()));
}

void ProgramManager::StartReadProgrammerVersion(VersionDone done)
{
    Post(WorkerQueue::Program, kDevicePulseMs,
         new ProgrammerVersionRequest(this, Snapshot(), std::move(done)));
}

// ---- Completions --------------------------------------------------------------------

void ProgramManager::OnReadMemUnitDone(bool ok, const OperationState& state, MemoryUnitState& unit)
{
    StopProgressPulse();
    ApplyState(state);
    if (m_window)
        m_window->ShowOperationTotals(state.progress.totals);
    Report(ok, state.message);
    if (!ok)
        return;
    // The rows read are handed over, not copied: the job and the table share them.
    switch (unit.unit) {
    case MemoryUnit::Flash:
        m_config.ProgramFlashData = std::move(unit.readRows);
        m_flashReadBack = true;
        if (m_window)
            m_window->ShowFlashData(m_config.ProgramFlashData);
        break;
    case MemoryUnit::Eeprom:
        m_config.ProgramEEPROMData = std::move(unit.readRows);
        if (m_window)
            m_window->ShowEepromData(m_config.ProgramEEPROMData);
        break;
    case MemoryUnit::Options:
        m_config.ProgramOptionsData = std::move(unit.optionRows);
        if (m_window)
            m_window->ShowOptionTable(m_config);
        break;
    default:
        break;
    }
}

void ProgramManager::OnWriteMemUnitDone(bool ok, const OperationState& state)
{
    OnOperationDone(ok, state);
}

void ProgramManager::OnReadSignalAddrDone(bool ok, const OperationState& state,
                                          const SingleAddressState& single)
{
    StopProgressPulse();
    ApplyState(state);
    if (!ok) {
        Report(false, state.message);
        return;
    }
    if (m_window)
        m_window->Log("Successful to Read.", LevelSuccess);
    // A dialog closed meanwhile is gone from the link and never touched.
    if (std::shared_ptr<ISingleAddressDialog> dialog = single.dialog.lock())
        dialog->SetValueText(state.message);
}

void ProgramManager::OnEncryptDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    ApplyState(state);
    // A protection the chip confirmed says so; one refused by the user, or a
    // chip protected already, writes no line.
    if (!ok || !state.message.empty())
        Report(ok, state.message);
}

void ProgramManager::OnClearTargetDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    ApplyState(state);
    Report(ok, state.message);
}
