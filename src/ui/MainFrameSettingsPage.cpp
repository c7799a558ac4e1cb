// The Settings page: the device list and the job's settings. The page holds no
// state: every control writes its field of the engine's job the moment the
// user changes it, and the Home summary follows.

#include "MainFrame.h"

#include "ConfirmMessageDialog.h"
#include "DeviceEraseNVRDialog.h"
#include "LanguageManager.h"
#include "OptionRows.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "catalogue/DeviceCatalogue.h"

namespace {

// The erase type whose choice opens the sector dialog.
constexpr int kEraseSectorsIndex = 2;

} // namespace

void MainFrame::LoadDeviceCatalogue()
{
    // The reload key loads the families on first use.
    DeviceCatalogue::GetInstance().Select("null", wxString());
}

void MainFrame::OnSettingsPageBuilt()
{
    m_comboBoxDevice->Clear();
    for (const DeviceList& family : DeviceCatalogue::GetInstance().GetFamilies())
        for (const DeviceItem& item : family.items)
            m_comboBoxDevice->Append(item.stem);
    m_checkBoxLogOperations->SetValue(m_logOperations);
    ShowLanguageOnPage(*m_panelSettings);
}

void MainFrame::ShowSettings(const ProgramConfigRecord& config)
{
    // The flash file list is the Data page's.
    EnsureSettingsPage();
    EnsureDataPage();
    // ChangeValue, not SetValue: showing a job must not run the text handlers,
    // which would store the texts again and refresh the summary once each.
    m_comboBoxDevice->ChangeValue(FromRecordText(config.MemoryDeviceName));
    m_checkBoxFlash->SetValue(config.MemorySelectFlash);
    m_checkBoxEeprom->SetValue(config.MemorySelectEEPROM);
    m_checkBoxOptions->SetValue(config.MemorySelectOptions);
    m_checkBoxBlankCheck->SetValue(config.BlankCheck);
    m_checkBoxProgram->SetValue(config.Programming);
    m_checkBoxVerify->SetValue(config.Verify);
    // An erase type the list lacks (a hand-edited file) shows no choice.
    if (config.EraseType >= 0 &&
        config.EraseType < static_cast<int>(m_comboBoxEraseType->GetCount())) {
        m_comboBoxEraseType->SetSelection(config.EraseType);
    } else {
        m_comboBoxEraseType->SetSelection(wxNOT_FOUND);
        m_comboBoxEraseType->ChangeValue(wxString());
    }
    m_checkBoxProgramTimes->SetValue(config.ProgramTimesEnable);
    m_textCtrlProgramTimes->ChangeValue(FromRecordText(config.ProgramTimes));
    m_checkBoxEncrypt->SetValue(config.EncryptEnable);
    m_checkBoxSpecifiedEnable->SetValue(config.SpecifiedAddrEnable);
    m_comboBoxSpecifiedAddress->ChangeValue(FromRecordText(config.SpecifiedAddress));
    m_textCtrlSpecifiedData->ChangeValue(FromRecordText(config.SpecifiedData));
    m_checkBoxSpecifiedIncrease->SetValue(config.SpecifiedIncreaseEnable);
    m_comboBoxFlashFile->ChangeValue(FromRecordText(config.TargetFile));
    m_menuItemExternalPower->Check(config.UserExternalPower);
    ShowConfigSummary(config);
}

void MainFrame::ShowConfiguration(const ProgramConfigRecord& config)
{
    ShowSettings(config);
    ShowFlashData(config.ProgramFlashData);
    ShowEepromData(config.ProgramEEPROMData);
    ShowOptionTable(config, true);
}

void MainFrame::ShowOptionTable(const ProgramConfigRecord& config, bool keep)
{
    FillOptionTable(config, keep);
    // The Home page's device and option blocks follow the rebuilt rows.
    ShowDeviceInfo();
    ShowOptionSummary();
}

void MainFrame::StoreFlag(bool ProgramConfigRecord::*field, const wxCommandEvent& event)
{
    ProgramConfigRecord& job = Manager().Config();
    job.*field = event.IsChecked();
    ShowConfigSummary(job);
}

void MainFrame::StoreText(std::string ProgramConfigRecord::*field, const wxCommandEvent& event)
{
    ProgramConfigRecord& job = Manager().Config();
    job.*field = ToRecordText(event.GetString());
    ShowConfigSummary(job);
}

void MainFrame::OnFlashChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::MemorySelectFlash, event);
}

void MainFrame::OnEepromChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::MemorySelectEEPROM, event);
}

void MainFrame::OnOptionsChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::MemorySelectOptions, event);
}

void MainFrame::OnBlankCheckChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::BlankCheck, event);
}

void MainFrame::OnProgramChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::Programming, event);
}

void MainFrame::OnVerifyChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::Verify, event);
}

void MainFrame::OnProgramTimesChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::ProgramTimesEnable, event);
}

void MainFrame::OnSpecifiedEnableChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::SpecifiedAddrEnable, event);
}

void MainFrame::OnSpecifiedIncreaseChecked(wxCommandEvent& event)
{
    StoreFlag(&ProgramConfigRecord::SpecifiedIncreaseEnable, event);
}

void MainFrame::OnProgramTimesText(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::ProgramTimes, event);
}

void MainFrame::OnProgramTimesEnter(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::ProgramTimes, event);
}

void MainFrame::OnSpecifiedAddressSelected(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::SpecifiedAddress, event);
}

void MainFrame::OnSpecifiedAddressEnter(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::SpecifiedAddress, event);
}

void MainFrame::OnSpecifiedAddressText(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::SpecifiedAddress, event);
}

// The job keeps the specified data as one text, which stands for the first
// element of the list the configuration names.
void MainFrame::OnSpecifiedDataText(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::SpecifiedData, event);
}

void MainFrame::OnSpecifiedDataEnter(wxCommandEvent& event)
{
    StoreText(&ProgramConfigRecord::SpecifiedData, event);
}

void MainFrame::OnDeviceSelected(wxCommandEvent& event)
{
    ProgramManager& manager = Manager();
    const wxString name = event.GetString();
    // The same device again keeps the job's option values.
    if (ToRecordText(name) == manager.Config().MemoryDeviceName)
        return;
    manager.SelectDevice(name);
    ProgramConfigRecord& job = manager.Config();
    job.ProgramOptionsData =
        RebuildOptionRows(manager.CurrentDeviceDescription(), job.ProgramOptionsData, false);
    ShowOptionTable(job, false);
    ShowDeviceInfo();
    ShowOptionSummary();
    // A device without options that no connected target names leaves the job
    // without a device (or with the target's); the list shows what the job has.
    const wxString jobDevice = FromRecordText(job.MemoryDeviceName);
    if (m_comboBoxDevice->GetValue() != jobDevice)
        m_comboBoxDevice->ChangeValue(jobDevice);
}

void MainFrame::OnEraseTypeSelected(wxCommandEvent& event)
{
    ProgramConfigRecord& job = Manager().Config();
    job.EraseType = event.GetSelection();
    ShowConfigSummary(job);
    if (job.EraseType == kEraseSectorsIndex)
        ChooseEraseSectors();
}

void MainFrame::ChooseEraseSectors()
{
    ProgramManager& manager = Manager();
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    std::vector<DeviceNVR> areas = catalogue.GetCurrentDescription().nvrAreas;
    if (areas.empty())
        areas = catalogue.FindDescription(manager.TargetId()).nvrAreas;
    DeviceEraseNVRDialog::SectorMap sectors;
    // A later entry of the same name replaces the earlier one.
    for (const DeviceNVR& area : areas)
        sectors[area.name] = area.value;
    DeviceEraseNVRDialog dialog(this, sectors, manager.ChosenSectors());
    // On Cancel the erase type stays "Erase Sectors" with the sectors as they were.
    if (ShowModalDialog(dialog) == wxID_OK)
        manager.SetChosenSectors(dialog.GetChosenSectors());
}

void MainFrame::OnEncryptChecked(wxCommandEvent& event)
{
    // The language file's texts for the encrypt confirmation.
    constexpr int EncryptDialogKind = 4;
    ProgramConfigRecord& job = Manager().Config();
    const bool checked = event.IsChecked();
    if (checked) {
        ConfirmMessageDialog dialog(this, "Encrypt",
                                    "Input chip encrypt:", ConfirmMessageDialog::Confirmation,
                                    m_chooseFile);
        LanguageManager::Instance().ApplyToConfirmDialog(&dialog, EncryptDialogKind);
        if (ShowModalDialog(dialog) != wxID_OK) {
            m_checkBoxEncrypt->SetValue(false);
            return;
        }
        job.EncryptString.clear();
    }
    job.EncryptEnable = checked;
    ShowConfigSummary(job);
}
