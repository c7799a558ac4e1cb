/*
 * Turns NAME=VALUE settings into changes of a job's option rows. Each setting is split, its name
 * is looked up both in the device description and in the rows, and its value is resolved to a
 * typed byte or to one of the option's choices. The work is done on a copy of the rows that
 * replaces the caller's only when every setting was accepted.
 */
#include "JobOptionSettings.h"

#include "HexText.h"
#include "OptionRows.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsDecimal(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only the low byte is written, always with two digits, so 7 becomes "0x07".
ByteText OptionByteText(uint32_t value)
{
    // Option rows carry their value as "0x%02X", as the option table writes it.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
    return ByteText(std::string_view(text));
}

// Lists the choices for the error message with the index and label a user may type, such as 0
// "Off", 1 "On".
std::string Choices(const DeviceOptions& option)
{
    std::string text;
    for (size_t i = 0; i < option.labels.size(); ++i)
        text += (i ? ", " : "") + std::to_string(i) + " \"" + option.labels[i].utf8_string() + "\"";
    return text;
}

// The choice index a value names: a label (exact, then ignoring case) or a
// decimal index read as the job files store it.
bool ChoiceFor(const DeviceOptions& option, const std::string& value, uint32_t& index)
{
    const wxString wide = wxString::FromUTF8(value);
    // Exact matches are tried over all labels first, so labels that differ only in case can each
    // be reached. Labels also come before indexes: a label "1" wins over the choice at index 1.
    for (size_t i = 0; i < option.labels.size(); ++i)
        if (option.labels[i] == wide) {
            index = static_cast<uint32_t>(i);
            return true;
        }
    for (size_t i = 0; i < option.labels.size(); ++i)
        if (option.labels[i].CmpNoCase(wide) == 0) {
            index = static_cast<uint32_t>(i);
            return true;
        }
    // Only plain digits get as far as the index reader, so signs, blanks and an empty value are
    // refused here.
    if (!IsDecimal(value))
        return false;
    const std::optional<uint32_t> read = ReadChoiceIndex("S:" + value);
    if (!read || *read >= option.values.size())
        return false;
    index = *read;
    return true;
}

bool ApplyOne(const DeviceDescription& description, const std::string& setting,
              std::vector<ShapeData>& rows, std::string& error)
{
    // The first equals sign splits the setting, so a value may contain more of them: "A=B=C" sets
    // A to "B=C".
    const size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals);
    const std::string value = setting.substr(equals + 1);
    // The option tells which values are allowed and the row receives the result, so both must be
    // found. Names must match exactly, including case.
    const auto option = std::find_if(
        description.options.begin(), description.options.end(),
        [&](const DeviceOptions& candidate) { return candidate.name.utf8_string() == name; });
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ShapeData& candidate) {
        return candidate.name == name;
    });
    if (option == description.options.end() || row == rows.end()) {
        std::string names;
        for (const DeviceOptions& known : description.options)
            names += (names.empty() ? "" : ", ") + known.name.utf8_string();
        error = "the device has no option \"" + name + "\"" +
                (names.empty() ? std::string("; it has none") : "; it has " + names);
        return false;
    }
    if (option->freeValue) {
        uint32_t byte = 0;
        // The range is checked here because OptionByteText would cut a larger number to its low
        // byte without a word: 0x1FF would turn into 0xFF.
        if (!ParseHexText(value, byte) || byte > 0xFF) {
            error = "the option " + name + " takes a byte in hexadecimal (0x00 to 0xFF), not \"" +
                    value + "\"";
            return false;
        }
        // A typed value is marked as literal and its choice is reset to 0, so no choice from an
        // earlier setting stays in the row.
        row->literal = true;
        row->choice = 0;
        row->bytes.assign(1, OptionByteText(byte));
        return true;
    }
    uint32_t index = 0;
    // ChoiceFor holds a decimal index against the values but a label only against the labels, so
    // the index is checked again before it is used on the values.
    if (!ChoiceFor(*option, value, index) || index >= option->values.size()) {
        error = "the option " + name + " has no choice \"" + value + "\"; its choices are " +
                Choices(*option);
        return false;
    }
    row->literal = false;
    row->choice = static_cast<int32_t>(index);
    // The row stores the choice's value, not its index: if choice 1 has the value 0x80, the row
    // gets choice 1 and the byte "0x80".
    row->bytes.assign(1, OptionByteText(option->values[index]));
    return true;
}

} // namespace

bool ApplyJobOptionSettings(const DeviceDescription& description,
                            const std::vector<std::string>& settings, std::vector<ShapeData>& rows,
                            std::string& error)
{
    // Settings apply in order, so when a name is given twice the later value stands.
    std::vector<ShapeData> changed = rows;
    for (const std::string& setting : settings)
        if (!ApplyOne(description, setting, changed, error))
            return false;
    rows = std::move(changed);
    return true;
}
