/*
 * Turns a chip state into a JSON file and back. Saving builds the whole tree in memory, writes it
 * to a temporary file and then renames that file. Loading checks the format, builds a chip from
 * the stored layout and then fills its memories, an order it needs because the layout gives each
 * memory's address and expected size. Both directions walk the kAreas table, so an area added
 * there is saved and loaded alike.
 */
#include "VirtualChipState.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Loading compares this text exactly, so changing it makes existing files unreadable.
constexpr const char* kFormat = "velkprog virtual chip 1";

Json::Value RangeToJson(const VirtualMemoryRange& range)
{
    Json::Value value;
    value["address"] = range.address;
    value["size"] = range.size;
    return value;
}

VirtualMemoryRange RangeFromJson(const Json::Value& value)
{
    return {value["address"].asUInt(), value["size"].asUInt()};
}

Json::Value LayoutToJson(const VirtualChipLayout& layout)
{
    Json::Value value;
    value["identifier"] = layout.identifier;
    value["shortIdentifier"] = layout.shortIdentifier;
    value["deviceName"] = layout.deviceName;
    value["flash"] = RangeToJson(layout.flash);
    value["eeprom"] = RangeToJson(layout.eeprom);
    // Set explicitly so that a layout without sectors writes an empty list instead of leaving the
    // key out.
    value["nvrSectors"] = Json::Value(Json::arrayValue);
    for (const VirtualNvrSector& sector : layout.nvrSectors) {
        Json::Value entry;
        entry["name"] = sector.name;
        entry["address"] = sector.address;
        entry["size"] = sector.size;
        value["nvrSectors"].append(entry);
    }
    value["optionArea"] = RangeToJson(layout.optionArea);
    value["optionBytes"] = Json::Value(Json::arrayValue);
    for (const VirtualOptionByte& option : layout.optionBytes) {
        Json::Value entry;
        entry["name"] = option.name;
        entry["address"] = option.address;
        entry["initialValue"] = option.initialValue;
        value["optionBytes"].append(entry);
    }
    value["protectionAddress"] = layout.protectionAddress;
    value["protectedValue"] = layout.protectedValue;
    value["unprotectedValue"] = layout.unprotectedValue;
    return value;
}

VirtualChipLayout LayoutFromJson(const Json::Value& value)
{
    // A missing key reads as null, which converts to an empty string or zero, so the defaults of
    // the struct do not survive for it.
    VirtualChipLayout layout;
    layout.identifier = value["identifier"].asString();
    layout.shortIdentifier = value["shortIdentifier"].asString();
    layout.deviceName = value["deviceName"].asString();
    layout.flash = RangeFromJson(value["flash"]);
    layout.eeprom = RangeFromJson(value["eeprom"]);
    for (const Json::Value& entry : value["nvrSectors"])
        layout.nvrSectors.push_back(
            {entry["name"].asString(), entry["address"].asUInt(), entry["size"].asUInt()});
    layout.optionArea = RangeFromJson(value["optionArea"]);
    for (const Json::Value& entry : value["optionBytes"])
        layout.optionBytes.push_back({entry["name"].asString(), entry["address"].asUInt(),
                                      static_cast<uint8_t>(entry["initialValue"].asUInt())});
    layout.protectionAddress = value["protectionAddress"].asUInt();
    layout.protectedValue = static_cast<uint8_t>(value["protectedValue"].asUInt());
    layout.unprotectedValue = static_cast<uint8_t>(value["unprotectedValue"].asUInt());
    return layout;
}

std::string ToHex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The high half comes first: 0xA5 becomes "A5".
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// On failure `bytes` may be resized and partly filled, so callers must not use it then.
bool FromHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Ties a memory to its file key and, through a pointer to member, to its range in whichever layout
// is at hand.
struct AreaKey {
    ChipArea area;
    const char* key;
    VirtualMemoryRange VirtualChipLayout::*range;
};

// These keys sit at the top level of the file, so "optionBytes" here, the memory as text, does not
// clash with the list of that name inside "layout".
const AreaKey kAreas[] = {
    {ChipArea::Flash, "flashBytes", &VirtualChipLayout::flash},
    {ChipArea::Eeprom, "eepromBytes", &VirtualChipLayout::eeprom},
    {ChipArea::Options, "optionBytes", &VirtualChipLayout::optionArea},
};

} // namespace

bool SaveVirtualChipState(const VirtualChipState& state, const std::string& path,
                          std::string& error)
{
    const VirtualChipLayout& layout = state.chip.Layout();
    Json::Value root;
    root["format"] = kFormat;
    root["layout"] = LayoutToJson(layout);
    root["inProgramMode"] = state.inProgramMode;
    // The explicit type picks one constructor of Json::Value; a plain size_t can be ambiguous on
    // some platforms.
    root["firmwareBytes"] = Json::UInt64(state.firmwareBytes);
    if (state.firmwareVersion)
        root["firmwareVersion"] = ToHex(
            std::vector<uint8_t>(state.firmwareVersion->begin(), state.firmwareVersion->end()));
    for (const AreaKey& area : kAreas) {
        // An empty range is written as empty text directly, because Read refuses a length of zero.
        const VirtualMemoryRange& range = layout.*area.range;
        root[area.key] = range.size == 0
                             ? std::string()
                             : ToHex(state.chip.Read(area.area, range.address, range.size));
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "\t";
    const std::string temporary = path + ".tmp";
    {
        // The enclosing block closes the file before the rename below, which some platforms refuse
        // for an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Json::writeString(writer, root) << '\n';
        // The flush brings out errors still hidden in the stream's buffer, such as a full disk,
        // before the old file is replaced.
        if (!out.flush()) {
            error = "cannot write \"" + temporary + "\"";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace \"" + path + "\"";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<VirtualChipState> LoadVirtualChipState(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return std::nullopt;
    }
    Json::CharReaderBuilder reader;
    Json::Value root;
    std::string parseErrors;
    // The test for an object must come before the lookup of "format", since indexing another kind
    // of JSON value by name is an error.
    if (!Json::parseFromStream(reader, in, &root, &parseErrors) || !root.isObject() ||
        root["format"].asString() != kFormat) {
        error = "\"" + path + "\" is not a virtual chip state" +
                (parseErrors.empty() ? std::string() : ": " + parseErrors);
        return std::nullopt;
    }
    // The constructor sets the protection bytes to unprotected; loading the option area below puts
    // the stored ones back.
    VirtualChipState state{VirtualChip(LayoutFromJson(root["layout"])),
                           root["inProgramMode"].asBool(),
                           static_cast<size_t>(root["firmwareBytes"].asUInt64()), std::nullopt};
    if (root.isMember("firmwareVersion")) {
        std::vector<uint8_t> version;
        // Eight bytes are 16 hexadecimal digits. The size must be right before the copy, because
        // the target array has a fixed length.
        if (!FromHex(root["firmwareVersion"].asString(), version) || version.size() != 8) {
            error = "\"" + path + "\": the firmware version is not 8 bytes in hexadecimal";
            return std::nullopt;
        }
        state.firmwareVersion.emplace();
        std::copy(version.begin(), version.end(), state.firmwareVersion->begin());
    }
    const VirtualChipLayout& layout = state.chip.Layout();
    for (const AreaKey& area : kAreas) {
        const VirtualMemoryRange& range = layout.*area.range;
        std::vector<uint8_t> bytes;
        // A 32768-byte Flash needs exactly 65536 digits. A missing key reads as empty text and so
        // passes only for a range of size zero.
        if (!FromHex(root[area.key].asString(), bytes) || bytes.size() != range.size) {
            error = "\"" + path + "\": the memory " + area.key + " does not match the layout";
            return std::nullopt;
        }
        // Load refuses an empty vector, so an area of size zero is skipped.
        if (!bytes.empty())
            state.chip.Load(area.area, range.address, bytes);
    }
    return state;
}
