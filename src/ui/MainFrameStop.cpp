// Stopping the running device operation, and its real progress in the status bar.

#include "MainFrame.h"
#include "ToolIds.h"

#include "ProgramManager.h"
#include "StatusBarProgress.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

void MainFrame::SetUpStop()
{
    m_blockProgress = std::make_unique<StatusBarProgress>(*m_statusBar);
    const int stopId = ToolId("stop_operation");
    // The Tool menu's Stop sends the tool's command: one handler, and one
    // update that enables both only while there is something to stop. It
    // comes last, so the layout's items keep their positions and texts.
    m_menuTool->AppendSeparator();
    m_menuTool->Append(stopId, _("Stop"))->Enable(false);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnStopOperationUpdate, this, stopId);
    m_toolBar->EnableTool(stopId, false);
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
}

bool MainFrame::CanStopOperation() const
{
    // The engine is made on first use; before that nothing can run.
    return ProgramManager::Exists() && (ProgramManager::Instance().IsOperationRunning() ||
                                        ProgramManager::Instance().IsAutomaticRunning());
}

void MainFrame::OnStopOperation(wxCommandEvent& event)
{
    wxUnusedVar(event);
    if (CanStopOperation())
        StopRunningWork();
}

void MainFrame::StopRunningWork()
{
    // In automatic mode the board in progress is finished, then the mode ends.
    if (Manager().IsAutomaticRunning())
        Manager().StopAutomatic();
    else
        Manager().StopOperation();
}

void MainFrame::OnStopOperationUpdate(wxUpdateUIEvent& event)
{
    event.Enable(CanStopOperation());
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // Esc stops only while an operation runs; otherwise it goes on to the
    // control that has the focus (a cell editor cancels its edit with it).
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && CanStopOperation()) {
        StopRunningWork();
        return;
    }
    event.Skip();
}

void MainFrame::ShowBlockProgress(const BlockProgress& progress)
{
    // A report that crossed the last completion on its way changes nothing.
    if (!CanStopOperation())
        return;
    HidePulseGauge();
    m_blockProgress->Update(progress);
}

void MainFrame::ShowOperationTotals(const OperationTotals& totals)
{
    wxUnusedVar(totals);
    m_blockProgress->Reset();
}
