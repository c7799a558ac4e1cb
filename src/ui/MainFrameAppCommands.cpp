// Application commands: Clean Output, Exit, About and User Manual.

#include "MainFrame.h"

#include "AppPaths.h"
#include "OutputManager.h"
#include "settings/AppInitFile.h"

#include <wx/aboutdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <vector>

namespace {

// The key of "app.prog" that names the program opening the user manual; an
// empty or missing value means the desktop's default viewer.
constexpr char kManualViewerKey[] = "/AppSettings/ManualViewer";
constexpr char kDesktopViewer[] = "xdg-open";

// The maker's rights notice line of the About box.
const char* const kRightsNotice = wxTRANSLATE("Copyright (C) Velk. All rights reserved.");

void ShowAboutBoxWithToolkit(const wxAboutDialogInfo& info)
{
    wxAboutBox(info, nullptr);
}

// Reports how the viewer ended and goes away; wxWidgets has reaped the child
// by the time this runs.
class ManualViewerProcess : public wxProcess {
public:
    explicit ManualViewerProcess(const wxString& viewer) : m_viewer(viewer) {}

    void OnTerminate(int pid, int status) override
    {
        wxUnusedVar(pid);
        if (status != 0) {
            if (MainFrame* frame = MainFrame::Instance())
                frame->Log("The user manual viewer \"" + m_viewer + "\" ended with exit code " +
                               wxString::Format("%d", status) + ".",
                           LevelWarning);
        }
        delete this;
    }

private:
    wxString m_viewer;
};

// The viewer's full path: as given when it names a path, else found on PATH.
// Empty when there is no such program.
wxString FindViewer(const wxString& viewer)
{
    if (viewer.Contains("/"))
        return wxFileName::IsFileExecutable(viewer) ? viewer : wxString();
    wxPathList path;
    path.AddEnvList("PATH");
    const wxString found = path.FindAbsoluteValidPath(viewer);
    return !found.empty() && wxFileName::IsFileExecutable(found) ? found : wxString();
}

} // namespace

void MainFrame::SetAboutBoxFunction(AboutBoxFunction function)
{
    m_showAbout = function ? std::move(function) : AboutBoxFunction(ShowAboutBoxWithToolkit);
}

void MainFrame::OnCleanOutput(wxCommandEvent& event)
{
    wxUnusedVar(event);
    OutputManager::Instance().Clear();
    // A running operation's next pulse shows the gauge again.
    m_gaugeProgress->SetValue(0);
    m_gaugeProgress->Hide();
    Layout();
}

void MainFrame::OnExit(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Close(false);
}

void MainFrame::OnAbout(wxCommandEvent& event)
{
    wxUnusedVar(event);
    wxAboutDialogInfo info;
    info.SetCopyright(wxGetTranslation("Vesion: ") + GetAppVersion());
    info.SetDescription(wxGetTranslation(kRightsNotice));
    m_showAbout(info);
}

void MainFrame::OnUserManual(wxCommandEvent& event)
{
    wxUnusedVar(event);
    const wxString manual = GetAppDir() + "app/readme.pdf";
    if (!wxFileExists(manual)) {
        Log("The user manual \"" + manual + "\" is missing.", LevelError);
        return;
    }
    // Read when asked, so a viewer set in the settings file takes effect at once.
    wxString viewer = AppInitFile(GetSettingsPath()).ReadText(kManualViewerKey);
    viewer.Trim(true).Trim(false);
    if (viewer.empty())
        viewer = kDesktopViewer;
    const wxString program = FindViewer(viewer);
    if (program.empty()) {
        Log("No viewer for the user manual: \"" + viewer + "\" was not found.", LevelError);
        return;
    }
    // An argument vector and no shell: the paths are passed as they are,
    // whatever characters they hold. The window does not wait for the viewer.
    std::vector<const wchar_t*> arguments{program.wc_str(), manual.wc_str(), nullptr};
    auto* process = new ManualViewerProcess(viewer);
    if (wxExecute(arguments.data(), wxEXEC_ASYNC, process) == 0) {
        delete process;
        Log("The user manual viewer \"" + viewer + "\" cannot be started.", LevelError);
    }
}
