#include "jobs/ProgramConfigFile.h"

#include "FileContents.h"
#include "jobs/ConfigDataScan.h"
#include "jobs/ConfigDataStream.h"
#include "jobs/ProgramConfigDocument.h"

#include <json/reader.h>
#include <json/writer.h>
#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <tuple>

namespace {

std::unique_ptr<Json::CharReader> MakeReader()
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    // Text after the document means the file is not what was written.
    builder["failIfExtra"] = true;
    // A name given twice would drop one of its values without a word (a
    // line of data, a setting): the file is not one a save wrote.
    builder["rejectDupKeys"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// Stands in the document for a data section that is written from its lines.
std::string MarkerOf(const std::string& section)
{
    return "\x01" + section;
}

std::string WriteText(const Json::Value& root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    // Texts are written as they are held, so a path in the system's encoding
    // reads back unchanged.
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

// Where a rebuilt data section goes: the root member written with one tab,
// whose value is the marker's escaped text.
struct MarkerPlace {
    size_t at = 0;
    size_t length = 0;
    const RowList* rows = nullptr;
    bool operator<(const MarkerPlace& other) const { return at < other.at; }
};

bool FindMarker(const std::string& text, const std::string& section, const RowList& rows,
                MarkerPlace& place)
{
    const std::string member = "\n\t\"" + section + "\" : ";
    const std::string marker = "\"\\u0001" + section + "\"";
    const size_t at = text.find(member + marker);
    wxCHECK_MSG(at != std::string::npos, false, "a rebuilt section is written at its marker");
    place = {at + member.size(), marker.size(), &rows};
    return true;
}

// JsonCpp words its errors over several lines; the log takes one.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A data section's value without its members: its braces and line breaks
// only, so JsonCpp never passes over its megabytes, while every line and column
// after it keeps its number and JsonCpp's error positions stay true: the
// closing line keeps its width in spaces.
void AppendSectionOutline(std::string_view text, const ScannedDataSection& section,
                          std::string& out)
{
    out += '{';
    const size_t last = section.end - 1; // the closing brace
    size_t lineStart = section.begin + 1;
    bool broken = false;
    for (size_t at = section.begin + 1; at < last; ++at) {
        const char c = text[at];
        if (c != '\n' && c != '\r')
            continue;
        // A CR and an LF made adjacent would read as one line end.
        if (c == '\n' && out.back() == '\r' && at != lineStart)
            out += ' ';
        out += c;
        lineStart = at + 1;
        broken = true;
    }
    out.append(last - (broken ? lineStart : section.begin + 1), ' ');
    out += '}';
}

// Reads the data sections straight from the text into rows when the text is
// plain enough. True when any was read: `rest` is then the text without
// them, for JsonCpp to build a document of the small parts only.
bool PrepareDataSections(std::string_view text, PreparedDataSections& prepared, std::string& rest)
{
    std::vector<ScannedDataSection> scanned;
    if (!ScanDataSections(text, {ConfigSection::kFlashData, ConfigSection::kEepromData}, scanned))
        return false;
    size_t read = 0;
    // Sections come in text order.
    for (const ScannedDataSection& section : scanned) {
        const bool flash = section.name == ConfigSection::kFlashData;
        PreparedDataSection& target = flash ? prepared.flash : prepared.eeprom;
        if (!PrepareDataSection(
                section, flash ? ConfigSection::kFlashData : ConfigSection::kEepromData, target))
            continue;
        rest.append(text.substr(read, section.begin - read));
        AppendSectionOutline(text, section, rest);
        read = section.end;
    }
    if (read == 0)
        return false;
    rest.append(text.substr(read));
    return true;
}

} // namespace

ProgramConfigFile::ProgramConfigFile(const wxString& path)
{
    Load(path);
}

bool ProgramConfigFile::Load(const wxString& path)
{
    SetFileName(path);
    Json::Value root(Json::objectValue);
    ProgramConfigRecord record;
    std::string problem;
    PreparedDataSections prepared;
    ConfigLoadResult result = ReadDocument(path, root, prepared, problem);
    if (result == ConfigLoadResult::Loaded) {
        // Nothing JsonCpp throws may leave the reader: a failure of any kind
        // is a failed load.
        try {
            if (!ReadConfigDocument(root, record, problem, prepared))
                result = ConfigLoadResult::Unusable;
        } catch (const std::exception& error) {
            problem = error.what();
            result = ConfigLoadResult::Unusable;
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_loadResult = result;
    m_errorDetail = problem.empty() ? wxString() : path + ": " + wxString::FromUTF8(problem);
    m_rebuiltSections.clear();
    m_unwritten = false;
    if (result == ConfigLoadResult::Loaded) {
        m_record = std::move(record);
        m_root = std::move(root);
        ReleaseDataSections(prepared);
    } else {
        m_record = ProgramConfigRecord();
        m_root = Json::Value(Json::objectValue);
    }
    return result == ConfigLoadResult::Loaded;
}

// The document's data sections are the rows the record now holds: they are
// written from those rows (shared with the job) instead of being kept twice.
void ProgramConfigFile::ReleaseDataSections(const PreparedDataSections& prepared)
{
    const std::tuple<const char*, const SharedRows*, bool> sections[] = {
        {ConfigSection::kFlashData, &m_record.ProgramFlashData, prepared.flash.present},
        {ConfigSection::kEepromData, &m_record.ProgramEEPROMData, prepared.eeprom.present},
    };
    for (const auto& [section, rows, scanned] : sections) {
        if (rows->empty() || !(scanned || DataSectionIsRows(m_root[section], rows->size())))
            continue;
        m_root[section] = MarkerOf(section);
        m_rebuiltSections[section] = *rows;
    }
}

ConfigLoadResult ProgramConfigFile::ReadDocument(const wxString& path, Json::Value& root,
                                                 PreparedDataSections& prepared,
                                                 std::string& problem)
{
    if (!wxFileExists(path))
        return ConfigLoadResult::NotFound;
    // A file as a save writes it is read a piece at a time; anything else is
    // read whole, where the scan and the JSON reader take what they can.
    std::string whole, rest;
    std::string_view text;
    switch (StreamDataSections(path, prepared, rest)) {
    case StreamedConfig::Read:
        text = rest;
        break;
    case StreamedConfig::NotTaken:
        if (ReadFileContents(path, whole)) {
            text = PrepareDataSections(whole, prepared, rest) ? std::string_view(rest)
                                                              : std::string_view(whole);
            break;
        }
        [[fallthrough]];
    case StreamedConfig::Unreadable:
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
    return wxString(m_errorDetail.wc_str());
}

ConfigSaveResult ProgramConfigFile::SaveRecord(const ProgramConfigRecord& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_loadResult != ConfigLoadResult::Loaded)
        return ConfigSaveResult::NotLoaded;
    // A write that failed leaves the held record ahead of the file: the next
    // save must try again even when the record did not change since.
    const bool changed = MergeChanges(record);
    if (!changed && !m_unwritten)
        return ConfigSaveResult::Unchanged;
    m_unwritten = !WriteDocument();
    return m_unwritten ? ConfigSaveResult::WriteFailed : ConfigSaveResult::Written;
}

// Takes the record's changes into the held record and the document; true when
// there was any.
bool ProgramConfigFile::MergeChanges(const ProgramConfigRecord& record)
{
    bool changed = false;
    if (!SameSettings(record, m_record)) {
        CopySettings(record, m_record);
        m_root[ConfigSection::kSettings] = MakeSettingsSection(m_record);
        changed = true;
    }
    changed |= MergeDataLines(record.ProgramFlashData, m_record.ProgramFlashData,
                              ConfigSection::kFlashData);
    changed |= MergeDataLines(record.ProgramEEPROMData, m_record.ProgramEEPROMData,
                              ConfigSection::kEepromData);
    if (record.ProgramOptionsData != m_record.ProgramOptionsData) {
        m_record.ProgramOptionsData = record.ProgramOptionsData;
        if (!m_record.ProgramOptionsData.empty())
            m_root[ConfigSection::kOptionsData] = MakeOptionsSection(m_record.ProgramOptionsData);
        changed = true;
    }
    return changed;
}

// An emptied list keeps its section as it was.
bool ProgramConfigFile::MergeDataLines(const SharedRows& rows, SharedRows& held,
                                       const char* section)
{
    if (rows == held)
        return false;
    held = rows;
    if (!held.empty()) {
        m_root[section] = MarkerOf(section);
        m_rebuiltSections[section] = held;
    }
    return true;
}

// The file's text is written as it is made: the document's text with each
// data section written in place of its marker, a piece at a time. A large
// image makes the sections tens of megabytes, and holding them whole costs
// more than writing them.
bool ProgramConfigFile::WriteDocument() const
{
    const std::string document = WriteText(m_root);
    std::vector<MarkerPlace> places;
    for (const auto& [section, lines] : m_rebuiltSections) {
        if (!FindMarker(document, section, *lines, places.emplace_back()))
            return false;
    }
    std::sort(places.begin(), places.end());
    return ReplaceFileContentsWith(GetFileName(), [&](const FileWriter& write) {
        std::string piece;
        const auto drain = [&write](std::string& out) {
            const bool written = write(out.data(), out.size());
            out.clear();
            return written;
        };
        size_t from = 0;
        for (const MarkerPlace& place : places) {
            piece.append(document, from, place.at - from);
            if (!AppendDataSectionText(*place.rows, piece, drain))
                return false;
            from = place.at + place.length;
        }
        piece.append(document, from, std::string::npos);
        return drain(piece);
    });
}
