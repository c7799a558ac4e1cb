/*
 * Does the file work of loading and saving in two steps. Execute calls the manager and keeps the
 * result, the report and what was read inside the request; Complete then passes these on to the
 * manager. FailWith overwrites that outcome with a failure and its reason, so a Complete that
 * follows reports it by the same path.
 */
#include "FileRequests.h"

#include "AppFileFactory.h"
#include "ProgramManager.h"

LoadProgramConfigRequest::LoadProgramConfigRequest(ProgramManager* owner, const wxString& path)
    : ThreadRequest(owner), m_path(path)
{
}

void LoadProgramConfigRequest::Execute()
{
    // Without an owner the && yields false before anything is read, so the request counts as
    // failed.
    m_result = m_owner && m_owner->LoadProgramConfig(m_path, m_state, m_loaded);
}

void LoadProgramConfigRequest::Complete()
{
    if (m_owner)
        m_owner->OnConfigLoaded(m_result, m_state, m_loaded, m_path);
}

// The state is moved in and belongs to this request from here on, so the save writes the job as it
// was handed over.
SaveProgramConfigRequest::SaveProgramConfigRequest(ProgramManager* owner, const wxString& path,
                                                   OperationState state,
                                                   std::function<void()> thenIfSaved)
    : ThreadRequest(owner), m_path(path), m_state(std::move(state)),
      m_thenIfSaved(std::move(thenIfSaved))
{
}

void SaveProgramConfigRequest::Execute()
{
    m_result = m_owner && m_owner->SaveProgramConfig(m_path, m_state);
}

void SaveProgramConfigRequest::Complete()
{
    if (m_owner)
        m_owner->OnConfigSaved(m_result, m_state, m_path);
    // Comes after OnConfigSaved, so the follow-up finds the manager already told. A failed save
    // drops it. The test does not look at m_owner, so the follow-up must not count on the manager
    // being there.
    if (m_result && m_thenIfSaved)
        m_thenIfSaved();
}

SaveProgramConfigAsRequest::SaveProgramConfigAsRequest(ProgramManager* owner,
                                                       const wxString& source,
                                                       const wxString& target, OperationState state)
    : ThreadRequest(owner), m_source(source), m_target(target), m_state(std::move(state))
{
}

void SaveProgramConfigAsRequest::Execute()
{
    m_result = m_owner && m_owner->SaveProgramConfigAs(m_source, m_target, m_state);
}

void SaveProgramConfigAsRequest::Complete()
{
    if (m_owner)
        m_owner->OnConfigSavedAs(m_result, m_state);
}

LoadProgramFlashFileRequest::LoadProgramFlashFileRequest(ProgramManager* owner,
                                                         const wxString& path)
    : ThreadRequest(owner), m_path(path)
{
}

void LoadProgramFlashFileRequest::Execute()
{
    // Headed by what failed: the image, not a configuration.
    m_result = m_owner && m_owner->LoadImageFile(PROGRAM_FLASH_FILE, m_path,
                                                 "Failed to load Flash image!", m_state, m_rows);
}

void LoadProgramFlashFileRequest::Complete()
{
    if (m_owner)
        m_owner->OnFlashFileLoaded(m_result, m_state, m_rows);
}

LoadProgramEepromFileRequest::LoadProgramEepromFileRequest(ProgramManager* owner,
                                                           const wxString& path)
    : ThreadRequest(owner), m_path(path)
{
}

void LoadProgramEepromFileRequest::Execute()
{
    m_result = m_owner && m_owner->LoadImageFile(PROGRAM_EEPROM_FILE, m_path,
                                                 "Failed to load EEPROM data!", m_state, m_rows);
}

void LoadProgramEepromFileRequest::Complete()
{
    if (m_owner)
        m_owner->OnEepromFileLoaded(m_result, m_state, m_rows);
}

// A load that could not finish hands nothing over: the job keeps its rows.
void LoadProgramConfigRequest::FailWith(const wxString& reason)
{
    // Replaces the report instead of appending, so lines written before the failure are gone.
    m_state.message = reason;
    m_loaded = ProgramConfigRecord();
    // Set here because a run that leaves Execute early never reaches the assignment of m_result
    // there.
    m_result = false;
}

void SaveProgramConfigRequest::FailWith(const wxString& reason)
{
    m_state.message = reason;
    // Also keeps m_thenIfSaved from running in Complete.
    m_result = false;
}

void LoadProgramFlashFileRequest::FailWith(const wxString& reason)
{
    m_state.message = reason;
    // Takes the place of whatever Execute had stored, so OnFlashFileLoaded gets a failure with no
    // rows of a partly read image.
    m_rows = SharedRows();
    m_result = false;
}

void LoadProgramEepromFileRequest::FailWith(const wxString& reason)
{
    m_state.message = reason;
    m_rows = SharedRows();
    m_result = false;
}
