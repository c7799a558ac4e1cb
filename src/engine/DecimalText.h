#pragma once

#include <wx/string.h>

#include <cstdint>

// Reads a size or count field of a device description: decimal digits only,
// however many leading zeros ("010" is ten), no sign, no spaces, no prefix.
// A text that would read as octal or hexadecimal elsewhere is decimal here.
bool ParseDecimalText(const wxString& text, uint64_t& value);
