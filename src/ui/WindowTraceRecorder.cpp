#include "WindowTraceRecorder.h"

#include "AppPaths.h"
#include "TraceLocation.h"
#include "TraceTime.h"

#include <wx/filename.h>

namespace {

// A job names its image relative to the installation (the demo job's
// "app/samples/...") or as the user chose it, absolute.
std::string InstallationPath(const std::string& path)
{
    const wxString name = wxString::FromUTF8(path);
    if (wxFileName(name).IsAbsolute())
        return path;
    return (GetAppDir() + name).utf8_string();
}

} // namespace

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
    : m_station(DefaultStationName()), m_writer(std::move(store), std::move(reportFailure))
{
}

void WindowTraceRecorder::OnOperationCompleted(const CompletedOperation& operation)
{
    TraceRecord record;
    record.time = operation.ended ? TraceTimeText(*operation.ended) : TraceTimeNow();
    record.station = m_station;
    record.boxSerial = operation.boxSerial;
    record.targetId = operation.targetId;
    record.device = operation.device;
    record.jobFile = operation.jobFile;
    record.operation = operation.operation;
    record.ok = operation.ok;
    record.message = operation.message;
    record.durationSeconds = operation.seconds;
    // The files as they are when the record is written: the digest says
    // which image a board got as long as nobody changed the file between
    // loading and programming.
    std::vector<TraceLogWriter::FileToDigest> files;
    if (!operation.jobFile.empty())
        files.push_back({"Job", operation.jobFile});
    if (!operation.flashFile.empty())
        files.push_back({"Flash", InstallationPath(operation.flashFile)});
    m_writer.Append(std::move(record), std::move(files));
}
