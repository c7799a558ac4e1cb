#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The layouts of what the host downloads into the box, all numbers
// little-endian:
//   data package (Flash, EEPROM, firmware): CRC-16 over all segment bytes (4,
//     upper half 0), segment count (4), then per segment its byte count (4),
//     address (4) and bytes;
//   option package: CRC-16 over the values (4), entry count (4), then per entry
//     address (4) and value (1);
//   information record: 48 bytes, no checksum; the package sizes at 24, 28, 32.
namespace BoxPackage {

enum class Layout { Data, Options, Information };

constexpr size_t kInformationSize = 48;
constexpr size_t kOptionSizeOffset = 24;
constexpr size_t kEepromSizeOffset = 28;
constexpr size_t kFlashSizeOffset = 32;

struct Segment {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

struct OptionEntry {
    uint32_t address = 0;
    uint8_t value = 0;
};

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t offset);

// The whole package's size as soon as the bytes received so far tell it.
std::optional<uint64_t> DeclaredSize(Layout layout, const std::vector<uint8_t>& received);
// For a complete package: whether its checksum matches its contents.
bool ChecksumMatches(Layout layout, const std::vector<uint8_t>& package);

std::vector<Segment> Segments(const std::vector<uint8_t>& dataPackage);
std::vector<OptionEntry> OptionEntries(const std::vector<uint8_t>& optionPackage);

} // namespace BoxPackage
