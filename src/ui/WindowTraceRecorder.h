#pragma once

#include "OperationRecorder.h"
#include "TraceLogWriter.h"

#include <functional>
#include <memory>
#include <string>

// The window's operations in the traceability log: each device operation's
// end, as the engine reports it, becomes a record with the station, the job
// and the digests of its files, written on the log's own thread so the
// window never waits for the database.
class WindowTraceRecorder : public IOperationRecorder {
public:
    using FailureReport = std::function<void(const std::string&)>;

    // Opens the log at `location`; null with `error` set when it cannot be
    // opened. `reportFailure` hears, on the writer's thread, why a record was
    // not written.
    static std::unique_ptr<WindowTraceRecorder>
    Open(const std::string& location, FailureReport reportFailure, std::string& error);

    void OnOperationCompleted(const CompletedOperation& operation) override;
    // Waits until every record so far is written (tests).
    void Flush() { m_writer.Flush(); }

private:
    WindowTraceRecorder(std::unique_ptr<TraceStore> store, FailureReport reportFailure);

    const std::string m_station;
    TraceLogWriter m_writer;
};
