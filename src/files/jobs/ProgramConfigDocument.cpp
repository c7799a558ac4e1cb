#include "jobs/ProgramConfigDocument.h"

#include "jobs/ConfigDataScan.h"

#include <json/writer.h>
#include <wx/debug.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <list>
#include <string_view>

namespace {

struct FlagField {
    const char* key;
    bool ProgramConfigRecord::*field;
};

constexpr FlagField kFlagFields[] = {
    {"BlankCheck", &ProgramConfigRecord::BlankCheck},
    {"EncryptEnable", &ProgramConfigRecord::EncryptEnable},
    {"MemorySelectEEPROM", &ProgramConfigRecord::MemorySelectEEPROM},
    {"MemorySelectFlash", &ProgramConfigRecord::MemorySelectFlash},
    {"MemorySelectOptions", &ProgramConfigRecord::MemorySelectOptions},
    {"ProgramTimesEnable", &ProgramConfigRecord::ProgramTimesEnable},
    {"Programming", &ProgramConfigRecord::Programming},
    {"SpecifiedAddrEnable", &ProgramConfigRecord::SpecifiedAddrEnable},
    {"SpecifiedIncreaseEnable", &ProgramConfigRecord::SpecifiedIncreaseEnable},
    {"UserExternalPower", &ProgramConfigRecord::UserExternalPower},
    {"Verify", &ProgramConfigRecord::Verify},
};

struct TextField {
    const char* key;
    std::string ProgramConfigRecord::*field;
};

constexpr TextField kTextFields[] = {
    {"EncryptString", &ProgramConfigRecord::EncryptString},
    {"MemoryDeviceName", &ProgramConfigRecord::MemoryDeviceName},
    {"ProgramTimes", &ProgramConfigRecord::ProgramTimes},
    {"TargetFile", &ProgramConfigRecord::TargetFile},
};

constexpr char kEraseTypeKey[] = "EraseType";
constexpr char kSpecifiedAddressKey[] = "SpecifiedAddress";
constexpr char kSpecifiedDataKey[] = "SpecifiedData";
constexpr char kAddressPrefix[] = "Address";
constexpr char kDataPrefix[] = "Data";

// The offending value for a problem text, short enough for one log line.
std::string Quote(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, value);
    constexpr size_t kLimit = 40;
    if (text.size() > kLimit) {
        text.resize(kLimit);
        text += "...";
    }
    return text;
}

// Finds a member without adding it; null when absent.
const Json::Value* Member(const Json::Value& section, const std::string& key)
{
    return section.find(key.data(), key.data() + key.size());
}

class SectionReader {
public:
    SectionReader(const Json::Value& section, const char* sectionName, std::string& problem)
        : m_section(section), m_sectionName(sectionName), m_problem(problem)
    {
    }

    // A section is an object, or null when the file lacks it.
    bool IsObjectOrNull() const
    {
        if (m_section.isObject() || m_section.isNull())
            return true;
        m_problem = std::string(m_sectionName) + ": " + Quote(m_section) + " is not an object";
        return false;
    }

    bool Flag(const std::string& key, bool& value) const
    {
        const Json::Value* member = Member(m_section, key);
        if (!Accepts(member, key, Json::booleanValue, "a flag"))
            return false;
        value = member != nullptr && member->asBool();
        return true;
    }

    bool Integer(const std::string& key, int32_t& value) const
    {
        const Json::Value* member = Member(m_section, key);
        // JsonCpp converts 1.5 and true to an integer without a word; only a
        // whole number in range (or null, read as 0) is an integer here.
        if (member != nullptr && !member->isNull() && !member->isInt()) {
            m_problem = Where(key) + Quote(*member) + " is not an integer";
            return false;
        }
        value = member != nullptr ? member->asInt() : 0;
        return true;
    }

    bool Text(const std::string& key, std::string& value) const
    {
        const Json::Value* member = Member(m_section, key);
        if (member == nullptr) {
            value.clear();
            return true;
        }
        return MemberText(*member, key, value);
    }

    // The text of a member already found.
    bool MemberText(const Json::Value& member, std::string_view key, std::string& value) const
    {
        std::string_view text;
        if (!MemberTextView(member, key, value, text))
            return false;
        value.assign(text);
        return true;
    }

    // The same without copying a string value; other values are converted
    // into `storage`, which `text` then refers to.
    bool MemberTextView(const Json::Value& member, std::string_view key, std::string& storage,
                        std::string_view& text) const
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (member.getString(&begin, &end)) {
            text = std::string_view(begin, static_cast<size_t>(end - begin));
            return true;
        }
        if (!Accepts(&member, key, Json::stringValue, "a text"))
            return false;
        storage = member.asString();
        text = storage;
        return true;
    }

    // Fails the load over a text that is not what its member holds.
    bool Refuse(std::string_view key, std::string_view text, const char* why) const
    {
        m_problem = Where(key) + "\"" + std::string(text.substr(0, 40)) +
                    (text.size() > 40 ? "...\" " : "\" ") + why;
        return false;
    }

    // A text that becomes one byte text of a line.
    bool ByteTextValue(std::string_view key, std::string_view text, ByteText& value) const
    {
        if (!ByteText::Fits(text) || text.find('\0') != std::string_view::npos) {
            m_problem =
                Where(key) + "\"" + std::string(text.substr(0, 40)) + "\" does not fit one value";
            return false;
        }
        value = ByteText(text);
        return true;
    }

private:
    // JsonCpp throws when asked to convert a value to a type it cannot become,
    // so the type is checked first and a mismatch fails the load.
    bool Accepts(const Json::Value* member, std::string_view key, Json::ValueType type,
                 const char* what) const
    {
        if (member == nullptr || member->isConvertibleTo(type))
            return true;
        m_problem = Where(key) + Quote(*member) + " is not " + what;
        return false;
    }

    std::string Where(std::string_view key) const
    {
        return std::string(m_sectionName) + "/" + std::string(key) + ": ";
    }

    const Json::Value& m_section;
    const char* m_sectionName;
    std::string& m_problem;
};

bool ReadSettings(const Json::Value& section, ProgramConfigRecord& record, std::string& problem)
{
    const SectionReader reader(section, ConfigSection::kSettings, problem);
    if (!reader.IsObjectOrNull())
        return false;
    for (const FlagField& flag : kFlagFields)
        if (!reader.Flag(flag.key, record.*flag.field))
            return false;
    for (const TextField& text : kTextFields)
        if (!reader.Text(text.key, record.*text.field))
            return false;
    return reader.Integer(kEraseTypeKey, record.EraseType) &&
           reader.Text(kSpecifiedAddressKey, record.SpecifiedAddress) &&
           reader.Text(kSpecifiedDataKey, record.SpecifiedData);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool AllHexDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsHexDigit);
}

// A data string is pairs of hexadecimal digits. Any other data would only be
// found wrong when the job is programmed: an odd length, read as a last byte
// of one digit, would even be sent as a byte of its own.
bool CheckData(const SectionReader& reader, std::string_view key, std::string_view data)
{
    if (data.size() % 2 != 0 || !AllHexDigits(data))
        return reader.Refuse(key, data,
                             data.size() % 2 != 0 ? "has an odd number of digits"
                                                  : "is not hexadecimal bytes");
    return true;
}

// A line's address: hexadecimal digits, with or without "0x", whose value
// fits 32 bits. A line may lack its address only when it has no data either.
bool CheckAddress(const SectionReader& reader, size_t line, std::string_view address, bool hasData)
{
    const std::string key = std::string(kAddressPrefix) + std::to_string(line);
    std::string_view digits = address;
    if (digits.empty())
        return !hasData || reader.Refuse(key, digits, "is missing for data");
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    const size_t significant = digits.find_first_not_of('0');
    const bool fits = significant == std::string_view::npos || digits.size() - significant <= 8;
    if (digits.empty() || !AllHexDigits(digits) || !fits)
        return reader.Refuse(key, address, "is not a hexadecimal address");
    return true;
}

// The line a member of a data section belongs to: "Address" or "Data" and the
// line number written as std::to_string writes it. False for any other name.
// A number too large to hold reads as the largest: it is past every line.
bool LineOfMember(std::string_view name, bool& isAddress, size_t& line)
{
    const std::string_view address(kAddressPrefix), data(kDataPrefix);
    isAddress = name.substr(0, address.size()) == address;
    if (!isAddress && name.substr(0, data.size()) != data)
        return false;
    const std::string_view number = name.substr(isAddress ? address.size() : data.size());
    if (number.empty() || (number.size() > 1 && number[0] == '0'))
        return false;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
    if (error == std::errc::result_out_of_range)
        line = SIZE_MAX;
    else if (error != std::errc())
        return false;
    return end == number.data() + number.size();
}

// The same for a line below `lineCount`.
bool LineOfMember(std::string_view name, size_t lineCount, bool& isAddress, size_t& line)
{
    return LineOfMember(name, isAddress, line) && line < lineCount;
}

// The texts of one line as the document holds them.
struct LineTexts {
    std::string_view address;
    std::string_view data;
    bool hasAddress = false;
    bool hasData = false;
};

// The member of the lowest line past those a section can hold whole, if any.
struct MemberPastLines {
    size_t line = SIZE_MAX;
    std::string name;

    void Note(size_t memberLine, std::string_view memberName)
    {
        // Members come in name order, so a line's address is met before its
        // data and is the one named.
        if (name.empty() || memberLine < line) {
            line = memberLine;
            name = memberName;
        }
    }
};

// Every line from 0 on has both its members, with no line left out: a half
// line or a gap means the file lost lines, and reading on would program or
// verify the chip without them and call it a success.
bool CheckLinesWhole(const std::vector<LineTexts>& lines, const MemberPastLines& past,
                     const char* sectionName, std::string& problem)
{
    const auto nameOf = [](const char* prefix, size_t line) {
        return std::string(prefix) + std::to_string(line);
    };
    for (size_t line = 0; line < lines.size(); ++line) {
        const LineTexts& texts = lines[line];
        if (texts.hasAddress && texts.hasData)
            continue;
        if (texts.hasAddress || texts.hasData) {
            problem = std::string(sectionName) + ": " +
                      (texts.hasData
                           ? nameOf(kDataPrefix, line) + " has no " + nameOf(kAddressPrefix, line)
                           : nameOf(kAddressPrefix, line) + " has no " + nameOf(kDataPrefix, line));
            return false;
        }
        // The gap is named by the first member after it.
        std::string next = past.name;
        for (size_t later = line + 1; later < lines.size(); ++later) {
            if (lines[later].hasAddress || lines[later].hasData) {
                next = nameOf(lines[later].hasAddress ? kAddressPrefix : kDataPrefix, later);
                break;
            }
        }
        problem = std::string(sectionName) + ": no " + nameOf(kAddressPrefix, line) + " or " +
                  nameOf(kDataPrefix, line) + " before " + next;
        return false;
    }
    if (past.name.empty())
        return true;
    problem = std::string(sectionName) + ": no " + nameOf(kAddressPrefix, lines.size()) + " or " +
              nameOf(kDataPrefix, lines.size()) + " before " + past.name;
    return false;
}

// Line i is made of the members "Address" and "Data" followed by i, and
// every line from 0 to the last has both. The members are walked once in
// their own order rather than looked up line by line: an image has hundreds
// of thousands of them. The texts are looked at where the document holds
// them and go straight into the row list.
bool ReadDataLines(const Json::Value& section, const char* sectionName, SharedRows& rows,
                   std::string& problem, const PreparedDataSection& prepared)
{
    if (prepared.present) {
        if (!prepared.problem.empty()) {
            problem = prepared.problem;
            return false;
        }
        rows = prepared.rows;
        return true;
    }
    const SectionReader reader(section, sectionName, problem);
    if (!reader.IsObjectOrNull())
        return false;
    // Whole lines of m members are lines 0 to m/2 - 1; a number past them is
    // a fault, found by CheckLinesWhole, and must not size the list.
    const size_t lineCount = section.isNull() ? 0 : (section.size() + 1) / 2;
    std::vector<LineTexts> lines(lineCount);
    MemberPastLines past;
    // Values that are not strings (a number where a text is expected) are
    // converted; they are rare, and a list keeps their texts in place.
    std::list<std::string> converted;
    size_t dataLength = 0;
    if (!section.isNull()) {
        for (auto member = section.begin(); member != section.end(); ++member) {
            const char* end = nullptr;
            const char* begin = member.memberName(&end);
            const std::string_view name(begin, static_cast<size_t>(end - begin));
            bool isAddress = false;
            size_t line = 0;
            if (!LineOfMember(name, isAddress, line)) {
                problem = std::string(sectionName) + ": " + std::string(name) +
                          " is not a line's Address or Data";
                return false;
            }
            if (line >= lineCount) {
                past.Note(line, name);
                continue;
            }
            std::string storage;
            std::string_view text;
            if (!reader.MemberTextView(*member, name, storage, text))
                return false;
            if (!storage.empty())
                text = converted.emplace_back(std::move(storage));
            if (isAddress) {
                lines[line].address = text;
                lines[line].hasAddress = true;
                continue;
            }
            if (!CheckData(reader, name, text))
                return false;
            lines[line].data = text;
            lines[line].hasData = true;
            dataLength += (text.size() + 1) / 2;
        }
    }
    if (!CheckLinesWhole(lines, past, sectionName, problem))
        return false;
    for (size_t line = 0; line < lines.size(); ++line)
        if (!CheckAddress(reader, line, lines[line].address, !lines[line].data.empty()))
            return false;
    RowListBuilder builder;
    builder.Reserve(lineCount, dataLength);
    for (const LineTexts& line : lines)
        builder.AddTextRow(line.address, line.data);
    rows = builder.Build();
    return true;
}

bool ReadOptions(const Json::Value& section, std::vector<ShapeData>& options, std::string& problem)
{
    const SectionReader reader(section, ConfigSection::kOptionsData, problem);
    if (!reader.IsObjectOrNull())
        return false;
    options.clear();
    if (section.isNull())
        return true;
    // Members come in ascending key order: JsonCpp keeps them sorted.
    std::string text;
    for (auto member = section.begin(); member != section.end(); ++member) {
        ShapeData option;
        option.name = member.name();
        option.bytes.resize(1);
        if (!reader.MemberText(*member, option.name, text) ||
            !reader.ByteTextValue(option.name, text, option.bytes[0]))
            return false;
        // The choice index itself is not read back: it is set again when the
        // device's options are shown.
        option.literal = text.find_first_of("Ss") == std::string::npos;
        options.push_back(std::move(option));
    }
    return true;
}

} // namespace

bool PrepareDataSection(const ScannedDataSection& scanned, const char* sectionName,
                        PreparedDataSection& prepared)
{
    const size_t memberCount = scanned.members.size();
    if (memberCount % 2 != 0)
        return false;
    const size_t lineCount = memberCount / 2;
    // Per line, the index of its address and data members; a section is
    // millions of members, so a line holds no more than that.
    constexpr uint32_t kNone = UINT32_MAX;
    struct LineMembers {
        uint32_t address = kNone;
        uint32_t data = kNone;
    };
    std::vector<LineMembers> lines(lineCount);
    // The reader meets members in name order and stops at the first bad
    // data; the same member is named here, whatever the file's order.
    const ScannedDataSection::Member* firstBadData = nullptr;
    size_t dataLength = 0;
    for (size_t index = 0; index < memberCount; ++index) {
        const ScannedDataSection::Member& member = scanned.members[index];
        const std::string_view name = scanned.Name(member);
        bool isAddress = false;
        size_t line = 0;
        if (!LineOfMember(name, lineCount, isAddress, line))
            return false; // not exactly lines: the document keeps it
        uint32_t& slot = isAddress ? lines[line].address : lines[line].data;
        if (slot != kNone)
            return false;
        slot = static_cast<uint32_t>(index);
        if (isAddress)
            continue;
        const std::string_view value = scanned.Value(member);
        dataLength += value.size() / 2;
        if ((value.size() % 2 != 0 || !AllHexDigits(value)) &&
            (firstBadData == nullptr || name < scanned.Name(*firstBadData)))
            firstBadData = &member;
    }
    prepared.present = true;
    const Json::Value none;
    const SectionReader reader(none, sectionName, prepared.problem);
    if (firstBadData != nullptr) {
        CheckData(reader, scanned.Name(*firstBadData), scanned.Value(*firstBadData));
        return true;
    }
    // Every line has both members: 2n distinct members of n lines.
    const auto text = [&scanned](uint32_t index) { return scanned.Value(scanned.members[index]); };
    for (size_t line = 0; line < lines.size(); ++line)
        if (!CheckAddress(reader, line, text(lines[line].address), !text(lines[line].data).empty()))
            return true;
    RowListBuilder builder;
    builder.Reserve(lineCount, dataLength);
    for (const LineMembers& line : lines)
        builder.AddTextRow(text(line.address), text(line.data));
    prepared.rows = builder.Build();
    return true;
}

bool ReadConfigDocument(Json::Value& root, ProgramConfigRecord& record, std::string& problem,
                        const PreparedDataSections& prepared)
{
    wxCHECK_MSG(root.isObject(), false, "a configuration document is an object");
    return ReadSettings(root[ConfigSection::kSettings], record, problem) &&
           ReadDataLines(root[ConfigSection::kFlashData], ConfigSection::kFlashData,
                         record.ProgramFlashData, problem, prepared.flash) &&
           ReadDataLines(root[ConfigSection::kEepromData], ConfigSection::kEepromData,
                         record.ProgramEEPROMData, problem, prepared.eeprom) &&
           ReadOptions(root[ConfigSection::kOptionsData], record.ProgramOptionsData, problem);
}

bool DataSectionIsRows(const Json::Value& section, size_t rowCount)
{
    if (!section.isObject() || section.size() != 2 * rowCount)
        return false;
    // 2n distinct names, each "Address" or "Data" and a line below n: every
    // line has both members, and there is nothing else.
    for (auto member = section.begin(); member != section.end(); ++member) {
        const char* end = nullptr;
        const char* begin = member.memberName(&end);
        bool isAddress = false;
        size_t line = 0;
        if (!member->isString() ||
            !LineOfMember(std::string_view(begin, static_cast<size_t>(end - begin)), rowCount,
                          isAddress, line))
            return false;
    }
    return true;
}

Json::Value MakeSettingsSection(const ProgramConfigRecord& record)
{
    Json::Value section(Json::objectValue);
    for (const FlagField& flag : kFlagFields)
        section[flag.key] = record.*flag.field;
    for (const TextField& text : kTextFields)
        section[text.key] = record.*text.field;
    section[kEraseTypeKey] = record.EraseType;
    section[kSpecifiedAddressKey] = record.SpecifiedAddress;
    section[kSpecifiedDataKey] = record.SpecifiedData;
    return section;
}

std::string OptionValueText(const ShapeData& option)
{
    const bool hasValue = !option.bytes.empty() && !option.bytes[0].empty();
    if (option.literal)
        return hasValue ? option.bytes[0].str() : std::string("0x00");
    return "S:" + std::to_string(hasValue ? option.choice : 0);
}

Json::Value MakeOptionsSection(const std::vector<ShapeData>& options)
{
    Json::Value section(Json::objectValue);
    for (const ShapeData& option : options)
        section[option.name] = OptionValueText(option);
    return section;
}
