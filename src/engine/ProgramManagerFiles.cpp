// Loading and saving configurations and images, on the file thread. The
// worker reads into the request; the completion applies what was read.

#include "ProgramManager.h"

#include "AppFileFactory.h"
#include "jobs/ConfigFolder.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <wx/filefn.h>

bool ProgramManager::LoadProgramConfig(const wxString& path, OperationState& state,
                                       ProgramConfigRecord& loaded)
{
    state.message.clear();
    // A file that does not load must not become the kept configuration: the
    // next Save would go to it instead of to the job's own file.
    std::shared_ptr<ProgramConfigFile> file = std::dynamic_pointer_cast<ProgramConfigFile>(
        AppFileFactory::GetInstance().GetFileKeptIfOk(PROGRAM_CONFIG_FILE, path));
    if (!file || !file->IsOk()) {
        state.message += "Failed to load config!";
        if (file) {
            const wxString detail = file->GetErrorDetail();
            if (!detail.empty())
                state.message += "\n" + detail;
            state.openFailed = file->GetLoadResult() == ConfigLoadResult::OpenFailed;
        }
        return false;
    }
    state.message += "Open \"" + path + "\" success.";
    loaded = file->GetRecord();
    return true;
}

bool ProgramManager::SaveProgramConfig(const wxString& path, OperationState& state)
{
    state.message.clear();
    if (path.empty()) {
        state.message += "Save config file is empty.";
        return false;
    }
    std::shared_ptr<ProgramConfigFile> file =
        AppFileFactory::GetInstance().GetFileAs<ProgramConfigFile>(PROGRAM_CONFIG_FILE, path);
    const ConfigSaveResult saved = file ? file->SaveRecord(state.job) : ConfigSaveResult::NotLoaded;
    if (saved == ConfigSaveResult::WriteFailed || saved == ConfigSaveResult::NotLoaded) {
        // A save that wrote nothing must not read as done.
        state.message += kWriteConfigFailedText;
        state.message += saved == ConfigSaveResult::NotLoaded
                             ? " The configuration was never loaded, so there is nothing to "
                               "write it back to."
                             : " \"" + path + "\" is unchanged.";
        state.saveFailed = true;
        return false;
    }
    state.message += "Save config: \"" + path + "\".";
    return true;
}

bool ProgramManager::SaveProgramConfigAs(const wxString& source, const wxString& target,
                                         OperationState& state)
{
    state.message.clear();
    auto fail = [&](const wxString& why) {
        state.message += kWriteConfigFailedText;
        state.message += " \"" + target + "\" " + why;
        state.saveFailed = true;
        return false;
    };
    if (source.empty())
        return fail("was not written: no configuration is loaded.");
    if (target.empty())
        return fail("was not written: no file was chosen.");
    // The new file starts as a copy of the job's own file, so the sections a
    // save does not rebuild come along. The copy replaces the target in one
    // rename: an existing file there is never left half written. Saving as
    // the job's own file needs no copy.
    if (!IsSameFile(source, target)) {
        if (!wxFileExists(source))
            return fail("was not written: \"" + source + "\" is gone.");
        if (!CopyFileSafely(source, target))
            return fail("cannot be written.");
    }
    // An object of its own, not the factory's: the kept configuration stays
    // the job's own file, where a later Save still goes.
    ProgramConfigFile copy(target);
    const ConfigSaveResult saved =
        copy.IsOk() ? copy.SaveRecord(state.job) : ConfigSaveResult::NotLoaded;
    if (saved == ConfigSaveResult::NotLoaded)
        return fail("is not a configuration that can be written back.");
    if (saved == ConfigSaveResult::WriteFailed)
        return fail("cannot be written.");
    state.message += "Save as config: \"" + target + "\".";
    return true;
}

bool ProgramManager::LoadImageFile(int kind, const wxString& path, const wxString& failureText,
                                   OperationState& state, SharedRows& rows)
{
    state.message.clear();
    std::shared_ptr<ProgramFile> file =
        AppFileFactory::GetInstance().GetFileAs<ProgramFile>(kind, path);
    if (!file || !file->IsOk()) {
        state.message = failureText;
        return false;
    }
    // Only a complete read counts: a partial image must never reach Program.
    const wxString status = file->GetStatusText();
    if (status != ImageStatus::kSuccess) {
        state.message = failureText + " " + ImageStatusReason(status);
        const wxString detail = file->GetErrorDetail();
        if (!detail.empty())
            state.message += "\n" + detail;
        return false;
    }
    state.message = "Open \"" + path + "\" success.";
    rows = file->GetRows();
    return true;
}
