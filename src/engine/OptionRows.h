#pragma once

#include "catalogue/DeviceRecords.h"
#include "rows/ShapeData.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The job's option rows and the choice indexes they carry. Every reader of a
// stored choice ("S:n") goes through ReadChoiceIndex, so the configuration,
// the Options table, the download and the command line agree on what a saved
// choice means.

// The choice index the read-back marks as "derive it from the byte value".
constexpr int32_t kChoiceFromValue = 221;

// The number after the first ':' of an option value text: decimal when it is
// all digits (as the configuration writes it, "S:10" is 10), hexadecimal
// otherwise ("S:A" is 10). No value when there is no ':' or no number after it.
std::optional<uint32_t> ReadChoiceIndex(std::string_view text);

// `index` when it names one of the option's values, else 0: a stored index
// never reaches past the option's list.
uint32_t ChoiceIndexWithin(const DeviceOptions& option, int64_t index);

// Reading an option row: its value text (byte text 0, empty when it has
// none), its stored choice index, and the first row of a name.
std::string_view OptionValueText(const ShapeData& row);
int32_t OptionChoice(const ShapeData& row);
const ShapeData* FindOptionRow(const std::vector<ShapeData>& rows, std::string_view name);

// The option rows of a job for `description`: one row per option of the
// description, in its order, named and addressed as the option. With `keep`,
// an old row of the same name (first match) gives its value or choice; without
// it, or for an option no old row names, the value is 0 or the first choice.
std::vector<ShapeData> RebuildOptionRows(const DeviceDescription& description,
                                         const std::vector<ShapeData>& oldRows, bool keep);
