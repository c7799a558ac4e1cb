#pragma once

#include "VirtualChipLayout.h"

#include <wx/string.h>

// The virtual box's chip as the device catalogue describes the device
// `deviceName`: its identifier, Flash, data memory (plain EEPROM or NVR
// sectors), option bytes and key-enable byte. Made from the description
// itself, so a virtual box cannot drift from the catalogue the engine reads.
// Throws std::runtime_error when the catalogue lacks the device or holds a
// number the box cannot use.
VirtualChipLayout CatalogueChipLayout(const wxString& deviceName);
