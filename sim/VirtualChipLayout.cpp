/*
 * Tests whether addresses lie inside a memory range, and fills in a sample chip whose sectors and
 * option bytes are offsets from a base address.
 */
#include "VirtualChipLayout.h"

bool VirtualMemoryRange::Contains(uint32_t start, size_t length) const
{
    if (start < address || length == 0)
        return false;
    // The start is not below the range here, so this cannot wrap. In a 16-byte range, offset 15
    // fits length 1 but not 2.
    const uint64_t offset = start - address;
    return offset + length <= size;
}

VirtualChipLayout SampleChipLayout()
{
    constexpr uint32_t kSectorSize = 512;
    constexpr uint32_t kNvrBase = 0x08100000;
    constexpr uint32_t kOptionBase = 0x08180000;

    VirtualChipLayout layout;
    layout.identifier = "QZ8N16";
    layout.deviceName = "Quazel QZ8N16";
    layout.flash = {0x08000000, 32 * 1024};
    layout.eeprom = {kNvrBase, 4 * kSectorSize};
    for (uint32_t i = 0; i < 4; ++i)
        layout.nvrSectors.push_back(
            {"NVR" + std::to_string(i), kNvrBase + i * kSectorSize, kSectorSize});
    layout.optionArea = {kOptionBase, 16};
    layout.protectionAddress = kOptionBase; // followed by the protection code byte
    layout.optionBytes = {
        {"BOOT_SEL", kOptionBase + 2, 0x00},
        {"BROWNOUT", kOptionBase + 3, 0x01},
        {"WATCHDOG", kOptionBase + 4, 0x00},
    };
    return layout;
}
