#pragma once

#include "catalogue/DeviceRecords.h"

#include <ostream>
#include <string>

// Descriptions and product lists written out as one compact text, so a test
// states everything a file gave in one line it can compare whole. Empty parts
// are left out; a description with nothing in it renders as "".
std::string Render(const DeviceDescription& description);
std::string Render(const DeviceList& list);

// Lets gtest print records in failure messages.
void PrintTo(const DeviceDescription& description, std::ostream* out);
