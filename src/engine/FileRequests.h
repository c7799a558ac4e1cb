#pragma once

#include "OperationState.h"
#include "ThreadRequest.h"

#include <wx/string.h>

#include <functional>

// Requests of the file thread: configuration and image loads and saves. Each
// carries its path, its own report and what it read; the completion applies
// a successful load to the job on the GUI thread.

class LoadProgramConfigRequest : public ThreadRequest {
public:
    LoadProgramConfigRequest(ProgramManager* owner, const wxString& path);
    void Execute() override;
    void Complete() override;
    void FailWith(const wxString& reason) override;

private:
    wxString m_path;
    OperationState m_state;
    ProgramConfigRecord m_loaded;
};

class SaveProgramConfigRequest : public ThreadRequest {
public:
    // `thenIfSaved` runs after the completion when the file was written.
    SaveProgramConfigRequest(ProgramManager* owner, const wxString& path, OperationState state,
                             std::function<void()> thenIfSaved = {});
    void Execute() override;
    void Complete() override;
    void FailWith(const wxString& reason) override;

private:
    wxString m_path;
    OperationState m_state;
    std::function<void()> m_thenIfSaved;
};

// Save As: the job's snapshot written to an explicit path, behind any save
// still queued, through an object the factory does not keep.
class SaveProgramConfigAsRequest : public ThreadRequest {
public:
    SaveProgramConfigAsRequest(ProgramManager* owner, const wxString& source,
                               const wxString& target, OperationState state);
    void Execute() override;
    void Complete() override;

private:
    wxString m_source;
    wxString m_target;
    OperationState m_state;
};

class LoadProgramFlashFileRequest : public ThreadRequest {
public:
    LoadProgramFlashFileRequest(ProgramManager* owner, const wxString& path);
    void Execute() override;
    void Complete() override;
    void FailWith(const wxString& reason) override;

private:
    wxString m_path;
    OperationState m_state;
    SharedRows m_rows;
};

class LoadProgramEepromFileRequest : public ThreadRequest {
public:
    LoadProgramEepromFileRequest(ProgramManager* owner, const wxString& path);
    void Execute() override;
    void Complete() override;
    void FailWith(const wxString& reason) override;

private:
    wxString m_path;
    OperationState m_state;
    SharedRows m_rows;
};
