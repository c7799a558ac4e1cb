#pragma once

#include "SingleAddressDialog.h"
#include "catalogue/DeviceRecords.h"
#include "rows/RowList.h"
#include "rows/ShapeData.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

// The memory units the Data page reads and writes: the parameter each one
// travels with.
namespace MemoryUnit {
constexpr int Options = 1;
constexpr int Eeprom = 2;
constexpr int Flash = 3;
} // namespace MemoryUnit

// The chip's protection byte as a request read it.
struct ProtectionState {
    uint32_t keyEnableAddress = 0;
    bool isProtected = false;
    bool isUnprotected = false;
};

// What a memory-unit read or write takes when it is posted and what it hands
// back to its completion. Nothing of it lives in the manager, so two queued
// requests never see each other's choices.
struct MemoryUnitState {
    int unit = MemoryUnit::Flash;
    // The NVR area an NVR read starts at.
    wxString nvrAreaName;
    // A write: the rows the table showed when the write was posted.
    SharedRows tableRows;
    // Looked up once when the request starts; every step uses it.
    DeviceDescription description;
    ProtectionState protection;
    // A read: the rows read back, handed to the job by the completion.
    SharedRows readRows;
    std::vector<ShapeData> optionRows;
};

// What a single-address read or write takes from the dialog when posted.
struct SingleAddressState {
    SingleAddressDialogLink dialog;
    // Whether a dialog was open when the request was posted.
    bool hadDialog = false;
    wxString addressText;
    wxString valueText;
};

// The programmer's version block: version bytes 0..3, model bytes 4..7.
using ProgrammerVersion = std::array<uint8_t, 8>;
