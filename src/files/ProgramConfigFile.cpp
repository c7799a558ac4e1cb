/*
 * Loads a configuration record from a JSON document and writes its changes back into the same
 * document. Load reads and checks the text in locals, then puts the outcome, the record and the
 * parsed tree into the members under m_mutex; the getters hand out copies under the same lock.
 * SaveRecord needs a successful Load first: it compares the given record with the held one,
 * rebuilds the sections that differ in the tree and writes the whole tree out. Parts of the
 * document that the record does not touch therefore survive a save.
 */
#include "ProgramConfigFile.h"

#include "FileContents.h"
#include "ProgramConfigDocument.h"

#include <json/reader.h>
#include <json/writer.h>
#include <wx/filefn.h>

#include <exception>
#include <memory>

namespace {

std::unique_ptr<Json::CharReader> MakeReader()
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Collected comments stay attached to the tree, so a save writes back those outside the
    // sections MergeChanges rebuilds.
    builder["collectComments"] = true;
    // Text after the document means the file is not what was written.
    builder["failIfExtra"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

std::string WriteText(const Json::Value& root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    // Texts are written as they are held, so a path in the system's encoding
    // reads back unchanged.
    builder["emitUTF8"] = true;
    // The added line break passes the failIfExtra check on the next load, since white space is not
    // extra text.
    return Json::writeString(builder, root) + "\n";
}

// JsonCpp words its errors over several lines; the log takes one.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t')
            c = ' ';
    // An error that ended in a line break now ends in a blank: "a\nb\n" has become "a b " and
    // leaves as "a b".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Copies everything but the data lists.
void CopySettings(const ProgramConfigRecord& from, ProgramConfigRecord& to)
{
    // The lists are set aside because the assignment overwrites them. MergeChanges compares them
    // afterwards; a list already copied would look unchanged and its section would not be rebuilt.
    std::vector<ShapeData> flash = std::move(to.ProgramFlashData);
    std::vector<ShapeData> eeprom = std::move(to.ProgramEEPROMData);
    std::vector<ShapeData> options = std::move(to.ProgramOptionsData);
    to = from;
    to.ProgramFlashData = std::move(flash);
    to.ProgramEEPROMData = std::move(eeprom);
    to.ProgramOptionsData = std::move(options);
}

} // namespace

ProgramConfigFile::ProgramConfigFile(const wxString& path) { Load(path); }

bool ProgramConfigFile::Load(const wxString& path)
{
    SetFileName(path);
    // Everything is read into locals without the lock, so other threads keep getting the previous
    // record until the outcome is complete.
    Json::Value root(Json::objectValue);
    ProgramConfigRecord record;
    std::string problem;
    ConfigLoadResult result = ReadDocument(path, root, problem);
    if (result == ConfigLoadResult::Loaded) {
        // Nothing JsonCpp throws may leave the reader: a failure of any kind
        // is a failed load.
        try {
            if (!ReadConfigDocument(root, record, problem))
                result = ConfigLoadResult::Unusable;
        } catch (const std::exception& error) {
            problem = error.what();
            result = ConfigLoadResult::Unusable;
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_loadResult = result;
    m_errorDetail = problem.empty() ? wxString() : path + ": " + wxString::FromUTF8(problem);
    if (result == ConfigLoadResult::Loaded) {
        m_record = std::move(record);
        m_root = std::move(root);
    } else {
        // A failed load also drops what an earlier one held, so record and tree match the result.
        m_record = ProgramConfigRecord();
        m_root = Json::Value(Json::objectValue);
    }
    return result == ConfigLoadResult::Loaded;
}

ConfigLoadResult ProgramConfigFile::ReadDocument(const wxString& path, Json::Value& root,
                                                 std::string& problem)
{
    if (!wxFileExists(path))
        return ConfigLoadResult::NotFound;
    std::string text;
    if (!ReadFileContents(path, text)) {
        problem = "cannot be read";
        return ConfigLoadResult::OpenFailed;
    }
    try {
        std::string errors;
        if (!MakeReader()->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            problem = OneLine(errors);
            return ConfigLoadResult::Unusable;
        }
    } catch (const std::exception& error) {
        // Nesting past JsonCpp's depth limit, or memory running out.
        problem = error.what();
        return ConfigLoadResult::Unusable;
    }
    // An empty object parses without error but is refused here, as is a list or a bare value.
    if (!root.isObject() || root.empty()) {
        problem = "holds no configuration";
        return ConfigLoadResult::Unusable;
    }
    return ConfigLoadResult::Loaded;
}

bool ProgramConfigFile::IsOk() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loadResult == ConfigLoadResult::Loaded;
}

ProgramConfigRecord ProgramConfigFile::GetRecord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record;
}

ConfigLoadResult ProgramConfigFile::GetLoadResult() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loadResult;
}

wxString ProgramConfigFile::GetErrorDetail() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Built from the characters, the result shares no buffer with the member, which another thread
    // may replace.
    return wxString(m_errorDetail.wc_str());
}

ConfigSaveResult ProgramConfigFile::SaveRecord(const ProgramConfigRecord& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a failed load the tree is empty, and writing it would replace the file's contents with
    // nothing but the sections just changed.
    if (m_loadResult != ConfigLoadResult::Loaded)
        return ConfigSaveResult::NotLoaded;
    if (!MergeChanges(record))
        return ConfigSaveResult::Unchanged;
    return ReplaceFileContents(GetFileName(), WriteText(m_root)) ? ConfigSaveResult::Written
                                                                 : ConfigSaveResult::WriteFailed;
}

// Takes the record's changes into the held record and the document; true when
// there was any. An emptied data list keeps its section as it was.
bool ProgramConfigFile::MergeChanges(const ProgramConfigRecord& record)
{
    bool changed = false;
    if (!SameSettings(record, m_record)) {
        CopySettings(record, m_record);
        m_root[ConfigSection::kSettings] = MakeSettingsSection(m_record);
        changed = true;
    }
    // Each row ties a list of the record to its section and the function that builds it; a further
    // list needs a row here and a place in CopySettings.
    const struct {
        std::vector<ShapeData> ProgramConfigRecord::*lines;
        const char* section;
        Json::Value (*make)(const std::vector<ShapeData>&);
    } kLists[] = {
        {&ProgramConfigRecord::ProgramFlashData, ConfigSection::kFlashData, MakeDataSection},
        {&ProgramConfigRecord::ProgramEEPROMData, ConfigSection::kEepromData, MakeDataSection},
        {&ProgramConfigRecord::ProgramOptionsData, ConfigSection::kOptionsData, MakeOptionsSection},
    };
    for (const auto& list : kLists) {
        if (record.*list.lines == m_record.*list.lines)
            continue;
        m_record.*list.lines = record.*list.lines;
        if (!(m_record.*list.lines).empty())
            m_root[list.section] = list.make(m_record.*list.lines);
        changed = true;
    }
    return changed;
}
