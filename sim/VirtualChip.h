#pragma once

#include "VirtualChipLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class ChipArea { Options, Eeprom, Flash };

// The target chip's memories. A new chip is blank (0xFF) except its option
// bytes, which hold their initial values, and its protection bytes, which say
// unprotected. The contents are non-volatile: they outlive program mode,
// connections and unplugging the box.
class VirtualChip {
public:
    explicit VirtualChip(VirtualChipLayout layout);

    const VirtualChipLayout& Layout() const { return m_layout; }

    bool Contains(ChipArea area, uint32_t address, size_t length) const;
    std::vector<uint8_t> Read(ChipArea area, uint32_t address, size_t length) const;
    // Programs bytes as the chip would: Flash cells only go from 1 to 0, so
    // programming over programmed Flash without an erase leaves the AND of
    // both; EEPROM and option bytes are rewritten in place.
    void Program(ChipArea area, uint32_t address, const std::vector<uint8_t>& bytes);
    // Puts bytes in place as they are, for preparing a chip in tests.
    void Load(ChipArea area, uint32_t address, const std::vector<uint8_t>& bytes);

    // False when the chip fails the erase (see SetEraseFails); the contents
    // then stay as they were. Erasing all of Flash also lifts the read
    // protection: it is the way back from a protected chip.
    bool EraseArea(ChipArea area);
    bool HasSectorAt(uint32_t address) const;
    bool EraseSector(uint32_t address);
    bool IsBlank(ChipArea area) const;

    bool IsProtected() const;
    // A worn chip whose erases fail.
    void SetEraseFails(bool fails) { m_eraseFails = fails; }

private:
    struct Memory {
        VirtualMemoryRange range;
        std::vector<uint8_t> bytes;
    };

    Memory& MemoryOf(ChipArea area);
    const Memory& MemoryOf(ChipArea area) const;
    std::optional<VirtualNvrSector> SectorAt(uint32_t address) const;
    void SetProtectionBytes(uint8_t value);

    VirtualChipLayout m_layout;
    Memory m_flash;
    Memory m_eeprom;
    Memory m_options;
    bool m_eraseFails = false;
};
