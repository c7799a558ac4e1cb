#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A run of chip addresses.
struct VirtualMemoryRange {
    uint32_t address = 0;
    uint32_t size = 0;

    // Whether [start, start + length) lies inside the range.
    bool Contains(uint32_t start, size_t length) const;
};

// One separately erasable sector of the data memory.
struct VirtualNvrSector {
    std::string name; // as the device description numbers them: NVR0, NVR1, ...
    uint32_t address = 0;
    uint32_t size = 0;
};

// One configurable option byte and its value on a new chip.
struct VirtualOptionByte {
    std::string name;
    uint32_t address = 0;
    uint8_t initialValue = 0xFF;
};

// The shape of the target chip the box holds: what a device description says
// about one chip, in the form the box needs. Addresses are the chip's own; the
// host sends them as they are, per memory area.
struct VirtualChipLayout {
    std::string identifier; // the six characters answered to identification
    // The two characters answered to the short identification; empty: the
    // identifier's first two. A box that reports status 18 may give the full
    // identification's first two characters only there.
    std::string shortIdentifier;
    std::string deviceName; // for people reading test output and the demo log
    VirtualMemoryRange flash;
    // The data memory (EEPROM, or NVR when `nvrSectors` is not empty, in which
    // case the range spans the sectors).
    VirtualMemoryRange eeprom;
    std::vector<VirtualNvrSector> nvrSectors;
    // The option-byte block: the option bytes and the protection bytes lie in
    // it. The host reads option bytes two at a time when verifying, so the
    // block reaches at least one byte past the last option byte.
    VirtualMemoryRange optionArea;
    std::vector<VirtualOptionByte> optionBytes;
    // The key-enable byte; the protection code the host writes is two bytes
    // long, so the byte after it lies in the option block too.
    uint32_t protectionAddress = 0;
    uint8_t protectedValue = 0x33;
    uint8_t unprotectedValue = 0x44;
};

// A made-up chip with Flash, four NVR sectors and a few option bytes, used by
// the tests and the demo until the box is built from the device catalogue.
VirtualChipLayout SampleChipLayout();
