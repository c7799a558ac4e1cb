/*
 * Resolves option rows to the numbers that go into the chip, or to a message saying why one cannot
 * be resolved. Literal rows are settled first, without the description; the others are looked up
 * by name and give either the byte read back or an entry of the option's value list. Nothing here
 * writes to the device, so a caller can resolve a whole job beforehand.
 */
#include "OptionValue.h"

#include "HexText.h"
#include "OptionRows.h"

#include <optional>

namespace {

// The 64-bit result holds both sources unchanged: a stored index above the int32_t range stays
// positive and a negative row choice stays negative, so the caller can range-test either.
int64_t ChosenIndex(const ShapeData& row)
{
    const std::string_view text = OptionValueText(row);
    if (text.find(':') != std::string_view::npos) {
        // A configuration stores a choice as "S:n" and the row keeps that text
        // until the options are shown again.
        if (const std::optional<uint32_t> index = ReadChoiceIndex(text))
            return *index;
    }
    return OptionChoice(row);
}

} // namespace

bool ChosenOptionValue(const ShapeData& row, const DeviceDescription& description, uint32_t& value,
                       wxString& message)
{
    value = 0;
    const wxString name = wxString::FromUTF8(row.name);
    const std::string_view text = OptionValueText(row);
    if (row.literal) {
        if (row.bytes.empty() || !ParseHexText(row.bytes.front(), value)) {
            message += wxString::Format("Invalid value \"%s\" for %s.\n",
                                        wxString::FromUTF8(std::string(text)), name);
            return false;
        }
        return true;
    }
    const DeviceOptions* option = nullptr;
    for (const DeviceOptions& candidate : description.options) {
        if (candidate.name == name) {
            option = &candidate;
            break;
        }
    }
    // The marker 221 counts only while the text has no colon: with "S:3" stored, index 3 is used
    // even if the row's choice is 221.
    if (OptionChoice(row) == kChoiceFromValue && text.find(':') == std::string_view::npos) {
        // Read back from the chip: the byte the chip held goes back as it was.
        if (option && ParseHexText(text, value))
            return true;
    } else {
        const int64_t index = ChosenIndex(row);
        // With four values, indexes 0 to 3 pass; 4 ends in the message below and is not turned
        // into 0 as ChoiceIndexWithin would do.
        if (option && index >= 0 && option->values.size() > static_cast<uint64_t>(index)) {
            value = option->values[static_cast<size_t>(index)];
            return true;
        }
    }
    // A byte guessed for an option is a chip configured by accident.
    const wxString shown = text.empty() ? wxString::Format("%d", OptionChoice(row))
                                        : wxString::FromUTF8(std::string(text));
    if (!option)
        message += wxString::Format(
            "The option %s is not an option of this device; its value \"%s\" cannot be written.\n",
            name, shown);
    else
        message += wxString::Format(
            "The value \"%s\" of the option %s is not one of its choices; nothing was written.\n",
            shown, name);
    return false;
}

// After false, `values` holds just the values ahead of the failing row. No rows give true and an
// empty list.
bool ChosenOptionValues(const std::vector<ShapeData>& rows, const DeviceDescription& description,
                        std::vector<uint32_t>& values, wxString& message)
{
    values.clear();
    for (const ShapeData& row : rows) {
        uint32_t value = 0;
        if (!ChosenOptionValue(row, description, value, message))
            return false;
        values.push_back(value);
    }
    return true;
}
