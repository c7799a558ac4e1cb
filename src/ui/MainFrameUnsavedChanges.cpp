// The question before the job's unsaved changes would be left behind: on
// exit, when another configuration is chosen (or the shown one again), and
// before New Config and import.

#include "MainFrame.h"

#include "LanguageManager.h"
#include "ProgramManager.h"
#include "SaveChangesDialog.h"

MainFrame::UnsavedChangesAnswer MainFrame::AskAboutUnsavedChanges(std::function<void()> afterSave)
{
    if (!ProgramManager::Exists() || !Manager().JobChanged())
        return UnsavedChangesAnswer::GoOn;
    SaveChangesDialog dialog(this, CurrentConfigName());
    LanguageManager::Instance().ApplyToSaveChangesDialog(&dialog, CurrentConfigName());
    dialog.CentreOnParent();
    switch (ShowModalDialog(dialog)) {
    case wxID_SAVE:
        // The command goes on only once the file is written; a failed save
        // is reported by the engine and leaves the user where they were.
        // Called after the save's completion has finished, not inside it.
        Manager().StartSaveProgramConfig(
            [this, afterSave = std::move(afterSave)] { CallAfter(afterSave); });
        return UnsavedChangesAnswer::SavingFirst;
    case wxID_NO:
        return UnsavedChangesAnswer::GoOn;
    default:
        return UnsavedChangesAnswer::Stay;
    }
}

void MainFrame::GoOnUnlessCancelled(const std::function<void()>& goOn)
{
    if (AskAboutUnsavedChanges(goOn) == UnsavedChangesAnswer::GoOn)
        goOn();
}

bool MainFrame::MayCloseNow()
{
    // After a save the close is asked for again; the job is unchanged then.
    return AskAboutUnsavedChanges([this] { Close(false); }) == UnsavedChangesAnswer::GoOn;
}
