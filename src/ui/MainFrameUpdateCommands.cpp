// Help → Check for Updates. The check runs on a thread of its own while a
// progress dialog with Cancel keeps the window painting and every other
// command disabled; the update manager returns what happened and this unit
// shows it, asks the user, and quits once the install script has started.

#include "MainFrame.h"

#include "AppPaths.h"
#include "ConfirmMessageDialog.h"
#include "LanguageManager.h"
#include "LanguageTextTable.h"
#include "ProgramManager.h"
#include "UpdateManager.h"

#include <wx/progdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// What the checking thread and the GUI thread share while a check runs.
struct CheckProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
};

constexpr int kProgressPollMs = 50;

} // namespace

void MainFrame::SetUpdateManager(UpdateManager* manager)
{
    m_updateManager = manager;
}

UpdateManager& MainFrame::Updates()
{
    return m_updateManager != nullptr ? *m_updateManager : UpdateManager::GetInstance();
}

bool MainFrame::IsOperationRunning() const
{
    // Every engine request runs the pulse from its posting to its completion.
    return ProgramManager::Exists() && ProgramManager::Instance().IsPulseRunning();
}

UpdateOutcome MainFrame::RunUpdateCheck()
{
    UpdateManager& manager = Updates();
    CheckProgress progress;
    UpdateOutcome outcome;
    std::thread worker([&] {
        outcome = manager.CheckForUpdate(UpdateManager::APPLICATION_UPDATE,
                                         [&progress](std::uint64_t done, std::uint64_t total) {
                                             progress.done = done;
                                             progress.total = total;
                                             return !progress.cancel.load();
                                         });
        progress.finished = true;
    });

    {
        // Application-modal: the window stays painted, its commands wait.
        wxProgressDialog dialog(_("Check for Updates"), _("Checking for updates..."), 100, this,
                                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
        while (!progress.finished) {
            const std::uint64_t total = progress.total;
            // The full bar waits for a click to close the box: the check
            // shows 99 at most until it has finished.
            const bool goOn = total > 0 ? dialog.Update(static_cast<int>(std::min<std::uint64_t>(
                                              progress.done * 100 / total, 99)))
                                        : dialog.Pulse();
            if (!goOn)
                progress.cancel = true;
            wxMilliSleep(kProgressPollMs);
        }
    }
    worker.join();
    return outcome;
}

void MainFrame::ShowUpdateOutcome(const UpdateOutcome& outcome)
{
    const long icon = outcome.isError ? wxICON_ERROR : wxICON_INFORMATION;
    m_messageBox(outcome.text, wxGetTranslation(outcome.title), wxOK | icon);
}

void MainFrame::OnCheckUpdates(wxCommandEvent&)
{
    if (!IsPortableInstallation()) {
        // A package's files belong to the package manager: replacing them
        // would leave its record of them wrong, and its next upgrade would
        // replace them again.
        ShowMessage(MessageKind::Information,
                    LanguageManager::Instance().GetText(TextId::PackageManagedUpdate));
        return;
    }
    if (IsOperationRunning()) {
        ShowMessage(MessageKind::Warning,
                    "Updates cannot be checked while a device operation runs.");
        return;
    }
    const UpdateOutcome outcome = RunUpdateCheck();
    for (const wxString& warning : outcome.warnings)
        Log(warning, LevelWarning);
    if (outcome.kind != UpdateOutcome::Kind::UpdateReady) {
        ShowUpdateOutcome(outcome);
        return;
    }
    // The user agrees to a change of version he can see.
    const wxString installed =
        outcome.installedVersion.empty() ? wxString("unknown") : outcome.installedVersion;
    ConfirmMessageDialog confirm(this, "Update For Application",
                                 "Do you want to update?\nInstalled version: " + installed +
                                     "\nOffered version: " + outcome.offeredVersion,
                                 ConfirmMessageDialog::PlainConfirmation);
    if (ShowModalDialog(confirm) != wxID_OK) {
        Updates().RemoveLeftovers();
        return;
    }
    const UpdateOutcome installing = Updates().InstallUpdate();
    if (!installing.Ok()) {
        ShowUpdateOutcome(installing);
        return;
    }
    // The script waits for this process to end before it replaces anything.
    Close();
}
