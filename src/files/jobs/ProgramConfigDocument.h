#pragma once

#include "jobs/ProgramConfigRecord.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

// The JSON layout of a program configuration: one object with the sections
// below, each holding the record's fields under their own names.
namespace ConfigSection {
inline constexpr char kEepromData[] = "ProgramEEPROMData";
inline constexpr char kFlashData[] = "ProgramFlashData";
inline constexpr char kOptionsData[] = "ProgramOptionsData";
inline constexpr char kSettings[] = "ProgramSettings";
} // namespace ConfigSection

struct ScannedDataSection;

// A data section read from the configuration's text without a JSON document
// (see ScanDataSections); the document then holds an empty object in its
// place.
struct PreparedDataSection {
    bool present = false;
    SharedRows rows;
    // Why the section is unusable, worded as the document reader words it.
    std::string problem;
};
struct PreparedDataSections {
    PreparedDataSection flash;
    PreparedDataSection eeprom;
};

// Reads a scanned data section into `prepared`. False when the section is not
// exactly its lines (an odd member, a name given twice): the JSON document
// must keep it, so it is read from there.
bool PrepareDataSection(const ScannedDataSection& scanned, const char* sectionName,
                        PreparedDataSection& prepared);

// Reads the four sections of `root` into `record`. A section the document
// lacks is added to it as a null member and reads as empty, so it is written
// back as null unless a save rebuilds it. False when a value's JSON type cannot
// become its field's type, a section is not an object, a text cannot be held
// as a byte text, or a data section is not whole lines numbered from 0 without
// a gap (each "AddressN" with its "DataN"); `problem` then names the value and
// says why.
bool ReadConfigDocument(Json::Value& root, ProgramConfigRecord& record, std::string& problem,
                        const PreparedDataSections& prepared = PreparedDataSections());

// Whether a data section holds exactly the members of `rowCount` lines, all
// texts: then writing it from the rows read from it gives it back whole.
bool DataSectionIsRows(const Json::Value& section, size_t rowCount);

// The sections as a save rebuilds them from a record.
Json::Value MakeSettingsSection(const ProgramConfigRecord& record);
Json::Value MakeOptionsSection(const std::vector<ShapeData>& options);

// A data section ("Address0", "Data0", ...) as the text JsonCpp's styled
// writer gives a member of the root: from the line break after the member's
// colon to its closing brace. A large image has hundreds of thousands of
// members; building them as JsonCpp values first would cost as much again as
// writing them.
std::string DataSectionText(const RowList& rows);
// The same appended to `out`. With `drain`, `out` is handed to it whenever
// it holds a large piece (it writes the piece out and empties `out`), and a
// false from it stops the text and is answered.
bool AppendDataSectionText(const RowList& rows, std::string& out,
                           const std::function<bool(std::string& out)>& drain = nullptr);
// About the length of that text, for reserving room for it.
size_t DataSectionTextSize(const RowList& rows);

// The string an option line is stored as: its literal value ("0x1F"), or "S:"
// and its choice index for a choice option.
std::string OptionValueText(const ShapeData& option);
