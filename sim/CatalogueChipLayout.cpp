/*
 * Builds a virtual chip's memory layout from the catalogue's description of a device. The
 * catalogue holds numbers as text, which Hex and Decimal convert, throwing on text they cannot
 * parse. Flash and EEPROM ranges are taken over directly, whereas NVR sector sizes and the extent
 * of the option area are derived from the listed addresses.
 */
#include "CatalogueChipLayout.h"

#include "HexText.h"
#include "catalogue/DeviceCatalogue.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Blanks around the number are removed before parsing; the error message shows the text as the
// catalogue has it.
uint32_t Hex(const wxString& text)
{
    uint32_t value = 0;
    if (!ParseHexText(std::string(text.Strip(wxString::both).ToUTF8()), value))
        throw std::runtime_error("not hexadecimal in the catalogue: " + text.utf8_string());
    return value;
}

uint32_t Decimal(const wxString& text)
{
    unsigned long value = 0;
    if (!text.ToULong(&value))
        throw std::runtime_error("not decimal in the catalogue: " + text.utf8_string());
    return static_cast<uint32_t>(value);
}

} // namespace

VirtualChipLayout CatalogueChipLayout(const wxString& deviceName)
{
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    // Reads the families if nothing has yet (the main window does it at start).
    catalogue.Select("null", wxString());
    const DeviceDescription description = catalogue.FindDescription(deviceName);
    const DeviceCore& core = description.core;
    // The returned description's own name tells whether the device was found.
    if (core.deviceName != deviceName)
        throw std::runtime_error("the catalogue has no " + deviceName.utf8_string());

    VirtualChipLayout layout;
    layout.identifier = core.deviceName.utf8_string();
    layout.deviceName = core.deviceName.utf8_string();
    layout.flash = {Hex(core.flashAddress), Decimal(core.flashSize)};
    layout.eeprom = {Hex(core.eepromAddress), Decimal(core.eepromSize)};
    if (core.memoryType.Contains("nvr")) {
        std::vector<uint32_t> starts;
        for (const DeviceNVR& area : description.nvrAreas)
            starts.push_back(Hex(area.value));
        // Computed in 64 bits, so that an area reaching the top of the 32-bit address space does
        // not wrap to 0.
        const uint64_t end = uint64_t(layout.eeprom.address) + layout.eeprom.size;
        for (size_t i = 0; i < starts.size(); ++i) {
            // The catalogue gives only start addresses, so a sector runs to the next start and the
            // last one to the end of the area. With an area of 0x400 bytes at 0x1000 and starts
            // 0x1000 and 0x1200, both sectors get 0x200 bytes. The starts must be in ascending
            // order, or the subtraction below gives a wrong size.
            const uint64_t next = i + 1 < starts.size() ? starts[i + 1] : end;
            layout.nvrSectors.push_back({description.nvrAreas[i].name.utf8_string(), starts[i],
                                         static_cast<uint32_t>(next - starts[i])});
        }
    }
    // The option block spans every option and protection byte, and one byte
    // more: option bytes are read two at a time, and the protection code the
    // host writes is two bytes long.
    std::vector<uint32_t> addresses;
    for (const DeviceOptions& option : description.options) {
        const uint32_t address = Hex(option.address);
        layout.optionBytes.push_back({option.name.utf8_string(), address, 0xFF});
        addresses.push_back(address);
    }
    for (const DeviceSafeBit& bit : description.safeCodes)
        addresses.push_back(Hex(bit.address));
    for (const DeviceSafeBit& bit : description.safeKeyEnables)
        addresses.push_back(Hex(bit.address));
    // With several key-enable entries, the first one's address is used.
    if (!description.safeKeyEnables.empty())
        layout.protectionAddress = Hex(description.safeKeyEnables.front().address);
    if (!addresses.empty()) {
        const auto [low, high] = std::minmax_element(addresses.begin(), addresses.end());
        // Lowest address 0x4800 and highest 0x480A give 0x0A + 2 = 12 bytes, 0x4800 to 0x480B.
        // Without any address the area keeps its default.
        layout.optionArea = {*low, *high - *low + 2};
    }
    return layout;
}
