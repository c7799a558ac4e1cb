/*
 * Builds log records from a template: Open resets m_base and fills in the station, SetJob and
 * AddImage add file digests, and Record copies the template, adds one result and appends the copy.
 * Open has to come first, because it wipes whatever was set earlier and files are digested only
 * while a store is open.
 */
#include "TraceRecording.h"

#include "CliOptions.h"
#include "ImageDigest.h"
#include "TraceLocation.h"
#include "TraceLocationChoice.h"
#include "TraceTime.h"

#include <cstdio>

TraceRecording::TraceRecording() = default;
TraceRecording::~TraceRecording() = default;

bool TraceRecording::Open(const CliOptions& options, std::string& error)
{
    m_store.reset();
    m_base = TraceRecord();
    m_base.station = options.station.empty() ? DefaultStationName() : options.station;
    // With logging off m_store stays null and this still counts as success; AddImage and Record
    // then do nothing.
    if (options.noLog) {
        return true;
    }
    const std::string location = ChooseTraceLocation(options);
    if (location.empty()) {
        error = "no folder for the traceability database (HOME is not set); name one with --log-db "
                "PATH";
        return false;
    }
    m_store = OpenTraceStore(location, error);
    return m_store != nullptr;
}

bool TraceRecording::SetJob(const std::string& jobFile, const std::string& flashImage,
                            const std::string& eepromImage, std::string& error)
{
    m_base.jobFile = jobFile;
    // The list starts afresh, so a file added through AddImage before this call is dropped from
    // later records.
    m_base.images.clear();
    // A job file carries its images inside it: its digest names them.
    return AddImage("Job", jobFile, error) && AddImage("Flash", flashImage, error) &&
           AddImage("EEPROM", eepromImage, error);
}

bool TraceRecording::AddImage(const std::string& memory, const std::string& path,
                              std::string& error)
{
    if (!IsOn() || path.empty()) {
        return true;
    }
    std::string digest;
    if (!ImageDigest(path, digest, error)) {
        return false;
    }
    m_base.images.push_back({memory, path, digest});
    return true;
}

void TraceRecording::Record(const std::string& operation, bool ok, const std::string& message,
                            double seconds,
                            std::optional<std::chrono::system_clock::time_point> ended)
{
    if (!IsOn()) {
        return;
    }
    TraceRecord record = m_base;
    record.time = ended ? TraceTimeText(*ended) : TraceTimeNow();
    record.operation = operation;
    record.ok = ok;
    record.message = message;
    record.durationSeconds = seconds;
    std::string error;
    // The caller gets no return value for a failed append; m_failed stays set even when later
    // records succeed.
    if (!m_store->Append(record, error)) {
        m_failed = true;
        std::fprintf(stderr, "velkprog-cli: the traceability log was not written: %s\n",
                     error.c_str());
    }
}
