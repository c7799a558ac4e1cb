/*
 * Builds one row for each option of a device description, in its order, carrying over old values
 * when asked. RebuildOptionRows finds the old row by name, StoredChoice turns it into an index,
 * ChoiceIndexWithin bounds that index and MakeOptionRow writes the row. Old rows whose name the
 * description lacks are dropped.
 */
#include "OptionRows.h"

#include "HexText.h"

#include <algorithm>
#include <cstdio>

namespace {

ShapeData MakeOptionRow(const DeviceOptions& option, uint32_t value, int32_t choice)
{
    char text[8];
    // The mask keeps the text at four characters, so it fits the buffer: 0x1FF becomes "0xFF".
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
    ShapeData row;
    row.name = option.name.utf8_string();
    row.address = option.address.utf8_string();
    row.literal = option.freeValue;
    row.choice = choice;
    row.bytes.assign(1, ByteText(text));
    return row;
}

bool IsAllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The choice an old row stands for.
int64_t StoredChoice(const DeviceOptions& option, const ShapeData& row, uint32_t value)
{
    const std::string_view text = OptionValueText(row);
    // An index after a colon wins over the row's choice field. An unreadable one gives -1, which
    // ChoiceIndexWithin turns into 0.
    if (text.find(':') != std::string_view::npos) {
        const std::optional<uint32_t> index = ReadChoiceIndex(text);
        return index ? static_cast<int64_t>(*index) : -1;
    }
    if (OptionChoice(row) == kChoiceFromValue) {
        // Read back from the chip: find the choice that has this byte value.
        const auto found = std::find(option.values.begin(), option.values.end(), value);
        // With the values 0xAA and 0x55, the byte 0x55 gives 1. An unlisted byte also gives 1,
        // which becomes 0 later if the option has fewer than two values.
        return found == option.values.end() ? 1 : found - option.values.begin();
    }
    return OptionChoice(row);
}

} // namespace

// The few places that read a row's fields, so a change of the row type stays
// here.
std::string_view OptionValueText(const ShapeData& row)
{
    return row.bytes.empty() ? std::string_view() : row.bytes.front().view();
}

int32_t OptionChoice(const ShapeData& row)
{
    return row.choice;
}

const ShapeData* FindOptionRow(const std::vector<ShapeData>& rows, std::string_view name)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const ShapeData& row) { return row.name == name; });
    // Points into `rows`, so it holds only while that vector is unchanged; of equal names the
    // first wins.
    return found == rows.end() ? nullptr : &*found;
}

std::optional<uint32_t> ReadChoiceIndex(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view number = text.substr(colon + 1);
    // Digits alone are decimal, anything else hexadecimal: "x:10" gives 10, "x:0x10" gives 16 and
    // "x:1F" gives 31.
    if (IsAllDigits(number)) {
        // Nine digits always fit 32 bits; ten might not.
        if (number.size() > 9)
            return std::nullopt;
        uint32_t value = 0;
        for (char c : number)
            value = value * 10 + static_cast<uint32_t>(c - '0');
        return value;
    }
    uint32_t value = 0;
    if (!ParseHexText(number, value))
        return std::nullopt;
    return value;
}

uint32_t ChoiceIndexWithin(const DeviceOptions& option, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(option.values.size()))
        return 0;
    return static_cast<uint32_t>(index);
}

std::vector<ShapeData> RebuildOptionRows(const DeviceDescription& description,
                                         const std::vector<ShapeData>& oldRows, bool keep)
{
    std::vector<ShapeData> rows;
    rows.reserve(description.options.size());
    for (const DeviceOptions& option : description.options) {
        const ShapeData* old = keep ? FindOptionRow(oldRows, option.name.utf8_string()) : nullptr;
        uint32_t value = 0;
        // A text with a colon is refused here too and leaves 0; StoredChoice then reads its index
        // instead.
        if (old && !ParseHexText(OptionValueText(*old), value))
            value = 0;
        if (option.freeValue) {
            rows.push_back(MakeOptionRow(option, value, 0));
            continue;
        }
        const uint32_t index =
            ChoiceIndexWithin(option, old ? StoredChoice(option, *old, value) : 0);
        // Without values the index is still 0, but there is no element to read.
        const uint32_t choiceValue = option.values.empty() ? 0 : option.values[index];
        rows.push_back(MakeOptionRow(option, choiceValue, static_cast<int32_t>(index)));
    }
    return rows;
}
