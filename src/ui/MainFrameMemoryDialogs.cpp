// View → Compare Memory Data and View → Specific Memory Operate: each opens
// its dialog modally over the window, in the current language.

#include "MainFrame.h"

#include "LanguageManager.h"
#include "MemoryCompareDialog.h"
#include "MemoryOperateDialog.h"
#include "ProgramManager.h"

void MainFrame::OnCompareMemory(wxCommandEvent&)
{
    ProgramManager& manager = Manager();
    const ProgramConfigRecord& job = manager.Config();
    MemoryCompareDialog dialog(this, job.ProgramFlashData, job.ProgramEEPROMData,
                               manager.FlashReadBack(), m_chooseFile,
                               [this](const wxString& text) { ShowError(text); });
    LanguageManager::Instance().ApplyToCompareDialog(&dialog);
    ShowModalDialog(dialog);
}

void MainFrame::OnMemoryOperate(wxCommandEvent&)
{
    MemoryOperateDialog dialog(this);
    // The engine reads the texts when the request is posted and fills the
    // data field through the link only while the dialog is open.
    dialog.SetReadStart(m_startSingleAddressRead ? m_startSingleAddressRead
                                                 : [this](const SingleAddressDialogLink& link) {
                                                       Manager().StartReadSignalAddr(link);
                                                   });
    dialog.SetWriteStart(m_startSingleAddressWrite ? m_startSingleAddressWrite
                                                   : [this](const SingleAddressDialogLink& link) {
                                                         Manager().StartWriteSingleAddr(link);
                                                     });
    LanguageManager::Instance().ApplyToOperateDialog(&dialog);
    ShowModalDialog(dialog);
}

void MainFrame::SetSingleAddressStarts(SingleAddressStart read, SingleAddressStart write)
{
    m_startSingleAddressRead = std::move(read);
    m_startSingleAddressWrite = std::move(write);
}
