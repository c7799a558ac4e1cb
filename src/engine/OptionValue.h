#pragma once

#include "catalogue/DeviceRecords.h"
#include "rows/ShapeData.h"

#include <wx/string.h>

#include <cstdint>

// The byte an option row puts into the chip, one rule for every path that
// writes option bytes (Program and the download to the box), so both put the
// same byte into the chip: a literal row gives its byte text read as
// hexadecimal; a choice row gives the description's value at its chosen
// index, the index read from a stored "S:n" text when the row carries one,
// else the row's choice. A choice the description does not list gives 0.
// False, with the reason in `message`, when a literal is not hexadecimal.
bool ChosenOptionValue(const ShapeData& row, const DeviceDescription& description, uint32_t& value,
                       wxString& message);
