#pragma once

#include "rows/RowList.h"
#include "rows/ShapeData.h"

#include <cstdint>
#include <string>
#include <vector>

// Erase types of a job (the record's EraseType).
namespace EraseMode {
constexpr int32_t None = 0;
constexpr int32_t Chip = 1;
constexpr int32_t Sectors = 2;
constexpr int32_t Bank = 3;
} // namespace EraseMode

// One programming job: the target device, which memories and operations take
// part, and the data. The field names are the keys of the configuration file.
struct ProgramConfigRecord {
    std::string MemoryDeviceName;
    bool MemorySelectFlash = false;
    bool MemorySelectEEPROM = false;
    bool MemorySelectOptions = false;
    bool BlankCheck = false;
    bool Programming = false;
    bool Verify = false;
    int32_t EraseType = EraseMode::None;
    bool ProgramTimesEnable = false;
    std::string ProgramTimes;
    bool EncryptEnable = false;
    std::string EncryptString;
    // The single specified address and the data to write there, as typed.
    // Kept as whole texts: a value such as 0xFFFFFFFF does not fit a byte text.
    std::string SpecifiedAddress;
    std::string SpecifiedData;
    bool SpecifiedAddrEnable = false;
    bool SpecifiedIncreaseEnable = false;
    bool UserExternalPower = false;
    std::string TargetFile;
    // Image data, shared: copying a record shares these rows.
    SharedRows ProgramFlashData;
    SharedRows ProgramEEPROMData;
    // A handful of rows, one per option of the device.
    std::vector<ShapeData> ProgramOptionsData;
};

bool operator==(const ProgramConfigRecord& a, const ProgramConfigRecord& b);
// Equal in every field but the three data lists.
bool SameSettings(const ProgramConfigRecord& a, const ProgramConfigRecord& b);
// Copies every field but the three data lists.
void CopySettings(const ProgramConfigRecord& from, ProgramConfigRecord& to);
inline bool operator!=(const ProgramConfigRecord& a, const ProgramConfigRecord& b)
{
    return !(a == b);
}
