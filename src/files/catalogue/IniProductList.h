#pragma once

#include "catalogue/DeviceRecords.h"

#include <string>

// Reads a product list by the full INI rules (any encoding, escapes, quotes,
// group paths, entries marked unchangeable), through the in-memory INI
// reader. Any text gives a list, empty when it holds no INI.
DeviceList ReadIniProductList(const std::string& bytes);
