// The user's stop of the running device operation.

#include "ProgramManager.h"

void ProgramManager::StopOperation()
{
    wxCHECK_RET(wxThread::IsMain(), "StopOperation runs on the GUI thread");
    if (m_stopping || !m_stop->Request())
        return;
    // The operations behind it were started while this one ran; after a
    // stop the user decides afresh what to run.
    ClearQueue(WorkerQueue::Program);
    if (!m_window)
        return;
    m_window->Log(kStoppingText, LevelWarning);
    // A box left with half a firmware may not start again.
    if (FirmwareUpdateRunning())
        m_window->Log(kFirmwareFinishesFirstText, LevelWarning);
}

void ProgramManager::ReportStopped()
{
    if (!m_window)
        return;
    // An error, never a success: what the chip holds is not what was asked.
    m_window->Log(kStoppedText, LevelError);
    m_window->SetStatus(2, kStoppedText, true);
}
