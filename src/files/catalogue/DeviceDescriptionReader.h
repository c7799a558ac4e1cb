#pragma once

#include "catalogue/DeviceRecords.h"

class IniText;

// Reads a device description from its (unscrambled) INI text: the design
// options, the core features, the protection fields and the NVR sectors.
// Nothing in a description is an error: absent keys leave empty texts and
// numbers that do not parse become 0.
DeviceDescription ReadDeviceDescription(const IniText& ini);
