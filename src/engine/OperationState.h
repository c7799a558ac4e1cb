#pragma once

#include "BlockProgress.h"
#include "jobs/ProgramConfigRecord.h"

#include <wx/string.h>

#include <chrono>
#include <optional>
#include <string>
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
    // The operation's name for its record ("program"), and how long its
    // request ran on the worker.
    const char* operation = "";
    double seconds = 0;

    // The request's report: cleared or headed by each operation, then appended to.
    wxString message;
    // The box the connection sequence opened; empty when it opened none.
    std::string boxSerial;
    // The identifier read by a successful connection sequence.
    std::optional<wxString> connectedTargetId;
    // A device name the operation chose for the job because none was selected.
    std::optional<std::string> selectedDeviceName;
    // File outcomes the GUI thread answers with an "Error" message box.
    bool openFailed = false;
    bool saveFailed = false;

    // One memory area's lines in the message, [begin, end), and whether they
    // report a failure: a failed exchange, or the target's own bad verdict
    // ("Not Blank.", "Erase Failed.", "unequal."), which leaves the result
    // true but must never look like a success. The completion logs each area
    // at its own level.
    struct AreaReport {
        size_t begin = 0;
        size_t end = 0;
        bool failed = false;
    };
    std::vector<AreaReport> areas;
    // Set by an area whose exchange succeeded but whose verdict is bad; taken
    // by the area's report.
    bool badVerdict = false;

    // A board of automatic mode: each operation it went through, in order,
    // so each is a record of its own, as when the user starts them one by one.
    struct StepReport {
        const char* operation = "";
        bool ok = false; // false also for a bad verdict
        wxString message;
        double seconds = 0;
        // When it ended; none for an operation that ends with its request.
        std::optional<std::chrono::system_clock::time_point> ended;
    };
    std::vector<StepReport> steps;

    // Blocks done of blocks planned, and verify's differences.
    ProgressTracker progress;
};
