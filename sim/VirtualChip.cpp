/*
 * Keeps each chip memory as a byte array paired with its address range and turns chip addresses
 * into array offsets. Callers pass an area and a chip address; MemoryOf picks the array and
 * Contains guards the access, so a request outside the range changes nothing and returns an empty
 * or false result. Program follows the cell rules of the area, while Load stores bytes unchanged
 * and also serves the constructor, the sector erase and the protection bytes.
 */
#include "VirtualChip.h"

#include <algorithm>

#include <wx/debug.h>

namespace {

constexpr uint8_t kErased = 0xFF;

} // namespace

VirtualChip::VirtualChip(VirtualChipLayout layout) : m_layout(std::move(layout))
{
    m_flash = {m_layout.flash, std::vector<uint8_t>(m_layout.flash.size, kErased)};
    m_eeprom = {m_layout.eeprom, std::vector<uint8_t>(m_layout.eeprom.size, kErased)};
    m_options = {m_layout.optionArea, std::vector<uint8_t>(m_layout.optionArea.size, kErased)};
    for (const VirtualOptionByte& option : m_layout.optionBytes) {
        if (m_options.range.Contains(option.address, 1))
            Load(ChipArea::Options, option.address, {option.initialValue});
    }
    // Comes after the option bytes, so the protection bytes win if the layout gives both the same
    // address.
    SetProtectionBytes(m_layout.unprotectedValue);
}

VirtualChip::Memory& VirtualChip::MemoryOf(ChipArea area)
{
    // Casting const away is sound because this overload is called on a chip that is not const.
    return const_cast<Memory&>(static_cast<const VirtualChip*>(this)->MemoryOf(area));
}

const VirtualChip::Memory& VirtualChip::MemoryOf(ChipArea area) const
{
    switch (area) {
    case ChipArea::Options:
        return m_options;
    case ChipArea::Eeprom:
        return m_eeprom;
    case ChipArea::Flash:
        break;
    }
    return m_flash;
}

bool VirtualChip::Contains(ChipArea area, uint32_t address, size_t length) const
{
    return MemoryOf(area).range.Contains(address, length);
}

std::vector<uint8_t> VirtualChip::Read(ChipArea area, uint32_t address, size_t length) const
{
    // Contains refuses a length of zero, so an empty read fails here too.
    wxCHECK_MSG(Contains(area, address, length), {}, "read outside the chip");
    const Memory& memory = MemoryOf(area);
    const auto first = memory.bytes.begin() + (address - memory.range.address);
    return std::vector<uint8_t>(first, first + length);
}

void VirtualChip::Program(ChipArea area, uint32_t address, const std::vector<uint8_t>& bytes)
{
    wxCHECK_RET(Contains(area, address, bytes.size()), "write outside the chip");
    Memory& memory = MemoryOf(area);
    auto cell = memory.bytes.begin() + (address - memory.range.address);
    // A Flash cell holding 0xF0 and programmed with 0x3C ends as 0x30; in the other areas it
    // becomes 0x3C.
    for (uint8_t byte : bytes) {
        *cell = area == ChipArea::Flash ? static_cast<uint8_t>(*cell & byte) : byte;
        ++cell;
    }
}

void VirtualChip::Load(ChipArea area, uint32_t address, const std::vector<uint8_t>& bytes)
{
    wxCHECK_RET(Contains(area, address, bytes.size()), "load outside the chip");
    Memory& memory = MemoryOf(area);
    std::copy(bytes.begin(), bytes.end(), memory.bytes.begin() + (address - memory.range.address));
}

bool VirtualChip::EraseArea(ChipArea area)
{
    wxCHECK_MSG(area != ChipArea::Options, false, "option bytes are not erased as an area");
    if (m_eraseFails)
        return false;
    Memory& memory = MemoryOf(area);
    std::fill(memory.bytes.begin(), memory.bytes.end(), kErased);
    // The protection bytes lie in the option area, which the fill above did not touch.
    if (area == ChipArea::Flash)
        SetProtectionBytes(m_layout.unprotectedValue);
    return true;
}

std::optional<VirtualNvrSector> VirtualChip::SectorAt(uint32_t address) const
{
    // Only a sector's first address matches; one in its middle finds nothing.
    for (const VirtualNvrSector& sector : m_layout.nvrSectors) {
        if (sector.address == address && m_eeprom.range.Contains(sector.address, sector.size))
            return sector;
    }
    return std::nullopt;
}

bool VirtualChip::HasSectorAt(uint32_t address) const
{
    return SectorAt(address).has_value();
}

bool VirtualChip::EraseSector(uint32_t address)
{
    const std::optional<VirtualNvrSector> sector = SectorAt(address);
    wxCHECK_MSG(sector, false, "no sector starts at this address");
    if (m_eraseFails)
        return false;
    Load(ChipArea::Eeprom, sector->address, std::vector<uint8_t>(sector->size, kErased));
    return true;
}

bool VirtualChip::IsBlank(ChipArea area) const
{
    const Memory& memory = MemoryOf(area);
    return std::all_of(memory.bytes.begin(), memory.bytes.end(),
                       [](uint8_t byte) { return byte == kErased; });
}

bool VirtualChip::IsProtected() const
{
    // A layout with its protection byte outside the option area counts as unprotected.
    if (!Contains(ChipArea::Options, m_layout.protectionAddress, 1))
        return false;
    return Read(ChipArea::Options, m_layout.protectionAddress, 1)[0] == m_layout.protectedValue;
}

void VirtualChip::SetProtectionBytes(uint8_t value)
{
    // The key-enable byte and the protection code byte after it.
    for (uint32_t address : {m_layout.protectionAddress, m_layout.protectionAddress + 1}) {
        if (Contains(ChipArea::Options, address, 1))
            Load(ChipArea::Options, address, {value});
    }
}
