#pragma once

#include <wx/string.h>

#include <cstdint>

// Checks an address typed as bare hexadecimal digits, 0 to FFFFFFFF. On false
// `message` holds the reason to show the user; on true it is left alone.
bool ValidateHexAddress(const wxString& text, wxString& message);

// How a number was written, as ParseNumberText reports it.
enum NumberNotation { kNotationDecimal = 0, kNotationHexadecimal = 1, kNotationOctal = 2 };

// Reads a whole text, spaces around it allowed, as a signed 64-bit number in
// the notation its form gives: 0x or 0X hexadecimal, a leading 0 octal,
// otherwise decimal. Either output may be null.
bool ParseNumberText(const wxString& text, int64_t* value, int* notation);
