#include "catalogue/DeviceDescriptionReader.h"

#include "settings/IniText.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr char kOptionFieldsGroup[] = "/Design_Option/NAME_ADDR_Bit";
constexpr char kOptionChoicesGroup[] = "/Design_Option/Description";
constexpr char kCoreGroup[] = "/Features_Core";
constexpr char kSafeCodeGroup[] = "/Safe_Code/NAME_ADDR_Bit";
constexpr char kSafeKeyEnableGroup[] = "/Safe_Key_Enable/NAME_ADDR_Bit";
constexpr char kNvrGroup[] = "/NVR_Area";

// The full key of an entry of a group.
wxString KeyIn(const char* group, const wxString& entry)
{
    return wxString(group) + "/" + entry;
}

struct CoreKey {
    const char* key;
    wxString DeviceCore::*field;
    bool isSize;
};

constexpr CoreKey kCoreKeys[] = {
    {"device_name", &DeviceCore::deviceName, false},
    {"device_id", &DeviceCore::deviceId, false},
    {"device_rid", &DeviceCore::deviceRevisionId, false},
    {"device_type", &DeviceCore::deviceType, false},
    {"flash_size", &DeviceCore::flashSize, true},
    {"flash_addr", &DeviceCore::flashAddress, false},
    {"eeprom_size", &DeviceCore::eepromSize, true},
    {"eeprom_addr", &DeviceCore::eepromAddress, false},
    {"memory_type", &DeviceCore::memoryType, false},
    {"device_vdd", &DeviceCore::supplyVoltage, false},
    {"chip_bit", &DeviceCore::chipBitWidth, false},
};

// The whole text as an unsigned number of the base; nothing else may follow.
bool ParseUnsigned(const wxString& text, int base, uint64_t& value)
{
    const std::string narrow = text.ToStdString(wxConvUTF8);
    const char* end = narrow.data() + narrow.size();
    const auto [stop, error] = std::from_chars(narrow.data(), end, value, base);
    return error == std::errc() && stop == end && !narrow.empty();
}

wxString Trimmed(wxString text)
{
    text.Trim(true).Trim(false);
    return text;
}

// Sizes are written in kilobytes ("64-Kbyte"), in bytes ("512 -byte") or bare;
// the first two become a decimal number of bytes, a bare value stays as it is.
wxString ApplySizeRule(wxString value)
{
    if (value.Contains("-Kbyte")) {
        value.Replace("-Kbyte", "");
        uint64_t kilobytes = 0;
        if (!ParseUnsigned(Trimmed(value), 10, kilobytes) || kilobytes > UINT32_MAX)
            kilobytes = 0;
        return std::to_string(kilobytes * 1024);
    }
    if (value.Contains("-byte")) {
        value.Replace("-byte", "");
        return Trimmed(value);
    }
    return value;
}

// Up to three words separated by spaces or tabs: name, address and bit.
std::vector<wxString> FieldWords(wxString value)
{
    value.Replace("\t", " ");
    std::vector<wxString> words;
    wxStringTokenizer tokens(value, " ", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens() && words.size() < 3)
        words.push_back(tokens.GetNextToken());
    words.resize(3);
    return words;
}

DeviceSafeBit ParseSafeBit(const wxString& value)
{
    const std::vector<wxString> words = FieldWords(value);
    return {words[0], words[1], words[2]};
}

// "[0x01]" gives 1; an optional 0x prefix, else 0 when it does not parse.
uint32_t ChoiceValue(const wxString& piece)
{
    const size_t open = piece.find('[');
    const size_t close = open == wxString::npos ? wxString::npos : piece.find(']', open);
    if (close == wxString::npos)
        return 0;
    wxString digits = Trimmed(piece.substr(open + 1, close - open - 1));
    if (digits.StartsWith("0x") || digits.StartsWith("0X"))
        digits.Remove(0, 2);
    uint64_t value = 0;
    if (!ParseUnsigned(digits, 16, value) || value > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(value);
}

// Choices separated by ';', each "[value]label". A choice without a label is
// a "NULL" choice; when the last one is, the user types the value.
void AddChoices(const wxString& description, DeviceOptions& option)
{
    // Empty pieces between separators count; a separator at the end adds none.
    wxStringTokenizer pieces(description, ";", wxTOKEN_RET_EMPTY);
    while (pieces.HasMoreTokens()) {
        const wxString piece = Trimmed(pieces.GetNextToken());
        const wxString label = Trimmed(piece.AfterFirst(']'));
        option.freeValue = label.empty();
        option.labels.push_back(label.empty() ? wxString("NULL") : label);
        option.values.push_back(label.empty() ? 0 : ChoiceValue(piece));
    }
}

DeviceOptions ParseOption(const wxString& fields, const wxString& description)
{
    const std::vector<wxString> words = FieldWords(fields);
    DeviceOptions option;
    option.name = words[0];
    option.address = words[1];
    option.bit = words[2];
    AddChoices(description, option);
    return option;
}

// Options pair up by position: the n-th entry of both groups, when their
// names agree, is read under "opt_n" in both.
std::vector<DeviceOptions> ReadOptions(const IniText& ini)
{
    const std::vector<wxString> fieldNames = ini.GetEntryNames(kOptionFieldsGroup);
    const std::vector<wxString> choiceNames = ini.GetEntryNames(kOptionChoicesGroup);
    const size_t count = std::min(fieldNames.size(), choiceNames.size());
    std::vector<DeviceOptions> options;
    for (size_t index = 0; index < count; ++index) {
        if (fieldNames[index] != choiceNames[index])
            continue;
        const wxString key = "opt_" + std::to_string(index + 1);
        options.push_back(ParseOption(ini.ReadText(KeyIn(kOptionFieldsGroup, key)),
                                      ini.ReadText(KeyIn(kOptionChoicesGroup, key))));
    }
    return options;
}

// Keys of the core group match exactly, letter case included.
DeviceCore ReadCore(const IniText& ini)
{
    DeviceCore core;
    for (const wxString& name : ini.GetEntryNames(kCoreGroup)) {
        const auto key =
            std::find_if(std::begin(kCoreKeys), std::end(kCoreKeys),
                         [&](const CoreKey& candidate) { return name == candidate.key; });
        if (key == std::end(kCoreKeys))
            continue;
        const wxString value = ini.ReadText(KeyIn(kCoreGroup, name));
        core.*key->field = key->isSize ? ApplySizeRule(value) : value;
    }
    return core;
}

std::vector<DeviceSafeBit> ReadSafeBits(const IniText& ini, const char* group)
{
    std::vector<DeviceSafeBit> bits;
    for (const wxString& name : ini.GetEntryNames(group))
        bits.push_back(ParseSafeBit(ini.ReadText(KeyIn(group, name))));
    return bits;
}

// Sectors are read by number, NVR0 upwards, as many as the group has entries.
std::vector<DeviceNVR> ReadNvrAreas(const IniText& ini)
{
    const size_t count = ini.GetEntryNames(kNvrGroup).size();
    std::vector<DeviceNVR> areas;
    for (size_t index = 0; index < count; ++index) {
        const wxString name = "NVR" + std::to_string(index);
        areas.push_back({name, ini.ReadText(KeyIn(kNvrGroup, name))});
    }
    return areas;
}

} // namespace

DeviceDescription ReadDeviceDescription(const IniText& ini)
{
    DeviceDescription description;
    description.options = ReadOptions(ini);
    description.core = ReadCore(ini);
    description.safeCodes = ReadSafeBits(ini, kSafeCodeGroup);
    description.safeKeyEnables = ReadSafeBits(ini, kSafeKeyEnableGroup);
    description.nvrAreas = ReadNvrAreas(ini);
    return description;
}
