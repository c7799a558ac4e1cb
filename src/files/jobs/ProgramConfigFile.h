#pragma once

#include "AppFile.h"
#include "jobs/ProgramConfigDocument.h"
#include "jobs/ProgramConfigRecord.h"

#include <json/value.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

// How the last load of a configuration ended.
enum class ConfigLoadResult {
    Loaded,
    NotFound,   // no file at the path
    OpenFailed, // the file exists but cannot be read: the caller shows
                // kOpenConfigFailedText
    Unusable,   // the text is not a configuration: not JSON, cut short, no
                // settings, or a value of the wrong type
};

// What a save did.
enum class ConfigSaveResult {
    Unchanged, // the record equals the one held; nothing was written
    Written,
    NotLoaded,   // the load failed, so there is nothing to write back to
    WriteFailed, // the old file is untouched: the caller shows kWriteConfigFailedText
};

// The texts of the "Error" message boxes the caller shows, on the GUI thread,
// for a configuration that cannot be opened or written.
inline constexpr char kOpenConfigFailedText[] = "Open config file failed!";
inline constexpr char kWriteConfigFailedText[] = "Write config file failed!";

// A program configuration file (JSON, "*.pcf"): reads the job into a record
// and writes a changed record back.
class ProgramConfigFile : public AppFile {
public:
    // Stores the path and loads it.
    explicit ProgramConfigFile(const wxString& path);

    // True when the file held a whole, well-typed configuration. Any other
    // outcome leaves an empty record and IsOk false.
    bool Load(const wxString& path) override;
    bool IsOk() const override;

    ProgramConfigRecord GetRecord() const;
    ConfigLoadResult GetLoadResult() const;
    // Why the last load failed, with the file and the place in it; empty
    // after a good load.
    wxString GetErrorDetail() const;

    // Writes the record to the file if it differs from the one held, keeping
    // the sections of the file that a save does not rebuild. The held record
    // takes the new values even when writing fails.
    ConfigSaveResult SaveRecord(const ProgramConfigRecord& record);

private:
    ConfigLoadResult ReadDocument(const wxString& path, Json::Value& root,
                                  PreparedDataSections& prepared, std::string& problem);
    void ReleaseDataSections(const PreparedDataSections& prepared);
    bool MergeChanges(const ProgramConfigRecord& record);
    bool MergeDataLines(const SharedRows& rows, SharedRows& held, const char* section);
    bool WriteDocument() const;

    // Guards everything below: the file thread loads and saves, and the
    // Save As command saves from the GUI thread.
    mutable std::mutex m_mutex;
    ProgramConfigRecord m_record;
    Json::Value m_root{Json::objectValue};
    // The data sections a save rebuilt, by section name: the document holds
    // a marker in their place and they are written from these lines.
    // They share their rows with the held record (and with the job).
    std::map<std::string, SharedRows> m_rebuiltSections;
    ConfigLoadResult m_loadResult = ConfigLoadResult::NotFound;
    wxString m_errorDetail;
    // The held record has changes the file does not have yet.
    bool m_unwritten = false;
};
