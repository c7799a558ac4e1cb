#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

// What the device catalogue knows about target chips, as read from the
// product lists and the device descriptions. All values stay texts as written;
// their users convert them.

// One description file and the device names it covers.
struct DeviceItem {
    wxString stem;               // key in the product list
    std::vector<wxString> names; // device names covered by the description
    wxString fileName;           // stem + ".dvc"
};

// One product list: one family of devices.
struct DeviceList {
    wxString version;
    wxString family; // also the family's subfolder of the device folder
    std::vector<DeviceItem> items;
};

// The chip's core features.
struct DeviceCore {
    wxString deviceName;
    wxString deviceId;
    wxString deviceRevisionId;
    wxString deviceType;
    wxString flashSize;     // bytes, after the size rule
    wxString flashAddress;  // as written
    wxString eepromSize;    // bytes, after the size rule
    wxString eepromAddress; // as written
    wxString memoryType = "eeprom";
    wxString supplyVoltage;
    wxString chipBitWidth;
};

// One configurable option field.
struct DeviceOptions {
    wxString name;
    wxString address;
    wxString bit;
    std::vector<wxString> labels; // "NULL" for a choice without label
    std::vector<uint32_t> values; // one per label; 0 for a "NULL" choice
    bool freeValue = false;       // the user types the value instead of choosing
};

// One protection field.
struct DeviceSafeBit {
    wxString name;
    wxString address;
    wxString bit;
};

// One sector of the data memory.
struct DeviceNVR {
    wxString name;  // "NVR0", "NVR1", ...
    wxString value; // the sector's description text as written
};

// Everything read from one description file.
struct DeviceDescription {
    DeviceCore core;
    std::vector<DeviceOptions> options;
    std::vector<DeviceSafeBit> safeCodes;
    std::vector<DeviceSafeBit> safeKeyEnables;
    std::vector<DeviceNVR> nvrAreas;
};
