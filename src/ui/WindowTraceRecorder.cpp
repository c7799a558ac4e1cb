#include "WindowTraceRecorder.h"

#include "ImageDigest.h"
#include "TraceLocation.h"
#include "TraceTime.h"

std::unique_ptr<WindowTraceRecorder> WindowTraceRecorder::Open(const std::string& location,
                                                               FailureReport reportFailure,
                                                               std::string& error)
{
    std::unique_ptr<TraceStore> store = OpenTraceStore(location, error);
    if (!store)
        return nullptr;
    return std::unique_ptr<WindowTraceRecorder>(
        new WindowTraceRecorder(std::move(store), std::move(reportFailure)));
}

WindowTraceRecorder::WindowTraceRecorder(std::unique_ptr<TraceStore> store,
                                         FailureReport reportFailure)
    : m_station(DefaultStationName()), m_reportFailure(reportFailure),
      m_writer(std::move(store), std::move(reportFailure))
{
}

void WindowTraceRecorder::OnOperationCompleted(const CompletedOperation& operation)
{
    TraceRecord record;
    record.time = TraceTimeNow();
    record.station = m_station;
    record.targetId = operation.targetId;
    record.device = operation.device;
    record.jobFile = operation.jobFile;
    record.operation = operation.operation;
    record.ok = operation.ok;
    record.message = operation.message;
    record.durationSeconds = operation.seconds;
    // The files as they are now: the digest says which image a board got as
    // long as nobody changed the file between loading and programming.
    const std::pair<const char*, const std::string*> files[] = {{"Job", &operation.jobFile},
                                                                {"Flash", &operation.flashFile}};
    for (const auto& [memory, path] : files) {
        if (path->empty())
            continue;
        std::string digest;
        std::string error;
        if (ImageDigest(*path, digest, error))
            record.images.push_back({memory, *path, digest});
        else if (m_reportFailure)
            m_reportFailure(error);
    }
    m_writer.Append(std::move(record));
}
