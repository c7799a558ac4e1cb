// The device operation commands of the tool bar and the Tool menu. Each checks
// its precondition here, on the GUI thread, writes its progress line and asks
// the engine to start; the engine's completion reports the outcome.

#include "MainFrame.h"

#include "ProgramManager.h"

void MainFrame::OnConnect(wxCommandEvent&)
{
    Manager().StartConnect();
}

void MainFrame::OnStart(wxCommandEvent& event)
{
    // The download to the programmer arrives with the further device commands.
    event.Skip();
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
