#pragma once

#include "catalogue/DeviceRecords.h"
#include "rows/ShapeData.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// The byte an option row puts into the chip, one rule for every path that
// writes option bytes (Program and the download to the box), so both put the
// same byte into the chip: a literal row gives its byte text read as
// hexadecimal; a row read back from the chip gives the byte it read; a choice
// row gives the description's value at its chosen index, the index read from
// a stored "S:n" text when the row carries one, else the row's choice.
// False, with the option and its value named in `message`, when a literal is
// not hexadecimal or a choice is not one the description lists.
bool ChosenOptionValue(const ShapeData& row, const DeviceDescription& description, uint32_t& value,
                       wxString& message);

// The values of all `rows`, in their order; false at the first that cannot be
// resolved, so a caller can refuse before it writes any.
bool ChosenOptionValues(const std::vector<ShapeData>& rows, const DeviceDescription& description,
                        std::vector<uint32_t>& values, wxString& message);
