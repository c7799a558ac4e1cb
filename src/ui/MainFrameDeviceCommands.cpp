// The device operation commands of the tool bar and the Tool menu.

#include "MainFrame.h"

// The device commands come with the engine's operations.

void MainFrame::OnConnect(wxCommandEvent& event)
{
    event.Skip();
}

void MainFrame::OnStart(wxCommandEvent& event)
{
    event.Skip();
}

void MainFrame::OnBlankCheck(wxCommandEvent& event)
{
    event.Skip();
}

void MainFrame::OnErase(wxCommandEvent& event)
{
    event.Skip();
}

void MainFrame::OnProgram(wxCommandEvent& event)
{
    event.Skip();
}

void MainFrame::OnVerify(wxCommandEvent& event)
{
    event.Skip();
}
