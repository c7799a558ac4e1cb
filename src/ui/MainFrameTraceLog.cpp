// The traceability log of the window's operations: the Settings page's "Log
// operations" choice, kept in the settings file, and the recorder the engine
// tells of every device operation's end.

#include "MainFrame.h"

#include "AppFileFactory.h"
#include "FileKind.h"
#include "ProgramManager.h"
#include "TraceLocation.h"
#include "WindowTraceRecorder.h"
#include "settings/AppConfigFile.h"

#include <wx/app.h>

namespace {

// From the log's writer thread to the window's log, by value.
void ReportTraceFailure(const std::string& error)
{
    const wxString text =
        "The operation was not recorded in the traceability log: " + wxString::FromUTF8(error);
    wxTheApp->CallAfter([text] {
        if (MainFrame* frame = MainFrame::Existing())
            frame->Log(text, LevelError);
    });
}

} // namespace

void MainFrame::LoadTraceLogSetting()
{
    const auto settings =
        AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(APP_CONFIG_FILE, wxString());
    m_logOperations = !settings || settings->GetLogOperations();
    // The Settings page shows the choice once it is built.
    if (m_checkBoxLogOperations)
        m_checkBoxLogOperations->SetValue(m_logOperations);
    ApplyLogOperations(m_logOperations);
}

void MainFrame::OnLogOperationsChecked(wxCommandEvent& event)
{
    const bool on = event.IsChecked();
    m_logOperations = on;
    const auto settings =
        AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(APP_CONFIG_FILE, wxString());
    if (settings && !settings->SetLogOperations(on))
        Log("The settings file was not written: the choice holds until the program ends.",
            LevelWarning);
    ApplyLogOperations(on);
}

void MainFrame::ApplyLogOperations(bool on)
{
    if (!on) {
        AttachTraceRecorder(nullptr);
        m_traceRecorder.reset();
        return;
    }
    if (m_traceRecorder)
        return;
    // As for the command line: the installation's [Log] Database, else the
    // user's own log.
    const auto settings =
        AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(APP_CONFIG_FILE, wxString());
    const std::string configured = settings ? settings->GetLogDatabase() : std::string();
    const std::string location = !m_traceLocation.empty() ? m_traceLocation
                                 : !configured.empty()    ? configured
                                                          : DefaultTraceLocation();
    std::string error;
    m_traceRecorder = WindowTraceRecorder::Open(location, ReportTraceFailure, error);
    if (!m_traceRecorder)
        Log("Operations are not recorded: " + wxString::FromUTF8(error), LevelError);
    AttachTraceRecorder(m_traceRecorder.get());
}

void MainFrame::AttachTraceRecorder(IOperationRecorder* recorder)
{
    // The manager comes into being with the first operation; Manager() hands
    // it the recorder then.
    if (ProgramManager::Exists())
        ProgramManager::Instance().SetOperationRecorder(recorder);
}

void MainFrame::SetTraceLocation(const std::string& location)
{
    m_traceLocation = location;
    if (m_traceRecorder) {
        ApplyLogOperations(false);
        ApplyLogOperations(true);
    }
}
