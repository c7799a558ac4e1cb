#include "OptionValue.h"

#include "HexText.h"
#include "OptionRows.h"

#include <optional>

namespace {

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
    if (row.literal) {
        if (row.bytes.empty() || !ParseHexText(row.bytes.front(), value)) {
            message += wxString::Format(
                "Invalid value \"%s\" for %s.\n",
                wxString::FromUTF8(row.bytes.empty() ? std::string() : row.bytes.front().str()),
                wxString::FromUTF8(row.name));
            return false;
        }
        return true;
    }
    const int64_t index = ChosenIndex(row);
    for (const DeviceOptions& option : description.options) {
        if (option.name == wxString::FromUTF8(row.name) && index >= 0 &&
            option.values.size() > static_cast<uint64_t>(index)) {
            value = option.values[static_cast<size_t>(index)];
            break;
        }
    }
    return true;
}
