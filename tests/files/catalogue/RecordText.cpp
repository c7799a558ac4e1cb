/*
 * Writes device descriptions and product lists as one line of text that tests compare whole. For a
 * description, the helpers append to one shared stream in a fixed order: core fields, options,
 * safe codes, safe keys, NVR areas. Each piece ends with a space, and the last space is cut at the
 * end. The list version puts its separators in front of each piece instead, so it has nothing to
 * cut.
 */
#include "RecordText.h"

#include <sstream>

namespace {

std::string Text(const wxString& text)
{
    // Naming the converter keeps the bytes independent of the locale: an e with an acute accent
    // comes out as C3 A9.
    return text.ToStdString(wxConvUTF8);
}

void RenderCore(const DeviceCore& core, std::ostringstream& out)
{
    const struct {
        const char* key;
        // A reference into core, so the table copies no strings; it is used only within this call.
        const wxString& value;
    } fields[] = {
        {"name", core.deviceName},      {"id", core.deviceId},
        {"rid", core.deviceRevisionId}, {"type", core.deviceType},
        {"flash", core.flashSize},      {"flash_addr", core.flashAddress},
        {"eeprom", core.eepromSize},    {"eeprom_addr", core.eepromAddress},
        {"vdd", core.supplyVoltage},    {"bits", core.chipBitWidth},
    };
    for (const auto& field : fields) {
        if (!field.value.empty())
            out << field.key << "=" << Text(field.value) << " ";
    }
    // "eeprom" counts as the usual type and is left out, which lets a description with nothing in
    // it render as "".
    if (core.memoryType != "eeprom")
        out << "memory=" << Text(core.memoryType) << " ";
}

void RenderOption(const DeviceOptions& option, std::ostringstream& out)
{
    out << "option " << Text(option.name) << "|" << Text(option.address) << "|" << Text(option.bit)
        << " [";
    for (size_t index = 0; index < option.labels.size(); ++index) {
        // There may be fewer values than labels; 99999 then marks the label without one instead of
        // reading past the end. Labels Off and On with the single value 0 give "[Off=0,On=99999]".
        out << (index ? "," : "") << Text(option.labels[index]) << "="
            << (index < option.values.size() ? option.values[index] : 99999);
    }
    out << "]" << (option.freeValue ? " free" : "") << " ";
}

void RenderSafeBits(const char* kind, const std::vector<DeviceSafeBit>& bits,
                    std::ostringstream& out)
{
    for (const DeviceSafeBit& bit : bits)
        out << kind << " " << Text(bit.name) << "|" << Text(bit.address) << "|" << Text(bit.bit)
            << " ";
}

std::string WithoutTrailingSpace(std::string text)
{
    // Only one space goes, the separator; a blank that ends the last value stays visible to the
    // test.
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

std::string Render(const DeviceDescription& description)
{
    std::ostringstream out;
    RenderCore(description.core, out);
    for (const DeviceOptions& option : description.options)
        RenderOption(option, out);
    RenderSafeBits("code", description.safeCodes, out);
    RenderSafeBits("key", description.safeKeyEnables, out);
    for (const DeviceNVR& area : description.nvrAreas)
        out << Text(area.name) << "=" << Text(area.value) << " ";
    return WithoutTrailingSpace(out.str());
}

std::string Render(const DeviceList& list)
{
    std::ostringstream out;
    out << "family=" << Text(list.family) << " version=" << Text(list.version);
    for (const DeviceItem& item : list.items) {
        out << " " << Text(item.fileName) << ":";
        for (size_t index = 0; index < item.names.size(); ++index)
            out << (index ? "," : "") << Text(item.names[index]);
        // The stem is written only where the file name does not follow from it, so ordinary items
        // stay short.
        if (item.fileName != item.stem + ".dvc")
            out << "(stem " << Text(item.stem) << ")";
    }
    return out.str();
}

void PrintTo(const DeviceDescription& description, std::ostream* out)
{
    *out << "{" << Render(description) << "}";
}
