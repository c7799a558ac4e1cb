#pragma once

#include "ProgramConfigRecord.h"

#include <wx/string.h>

#include <optional>
#include <vector>

// What one request works with and reports back. The job is a snapshot taken on
// the GUI thread when the request was posted; the worker reads it and writes
// only the report fields; the completion, back on the GUI thread, applies the
// report to the manager. So nothing the window reads is written by a worker.
struct OperationState {
    // The job as it was when the request was posted.
    ProgramConfigRecord job;
    // NVR sectors chosen for sector erase.
    std::vector<wxString> chosenSectors;
    // The target identifier known when the request was posted.
    wxString knownTargetId;

    // The request's report: cleared or headed by each operation, then appended to.
    wxString message;
    // The identifier read by a successful connection sequence.
    std::optional<wxString> connectedTargetId;
    // A device name the operation chose for the job because none was selected.
    std::optional<std::string> selectedDeviceName;
    // File outcomes the GUI thread answers with an "Error" message box.
    bool openFailed = false;
    bool saveFailed = false;
};
