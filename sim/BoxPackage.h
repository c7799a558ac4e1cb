#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// The information record's fields, as the box reads them to run a job.
struct InformationRecord {
    std::string deviceType; // up to the first zero of bytes 0..7
    uint8_t externalPower = 0;
    uint8_t selection = 0; // Flash, EEPROM, options, increase, specified address
    uint8_t operation = 0; // program, verify, blank check, erase type (3 bits), times, encrypt
    uint8_t reserved11 = 0;
    uint32_t programTimes = 0;
    uint32_t specifiedAddress = 0;
    uint32_t specifiedData = 0;
    uint32_t optionSize = 0;
    uint32_t eepromSize = 0;
    uint32_t flashSize = 0;
    uint32_t eepromStart = 0;
    uint32_t flashStart = 0;
    uint8_t voltageTenths = 0;
    uint8_t voltageUnits = 0;
    uint8_t chipBits = 0;
    uint8_t reserved47 = 0;
};

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t offset);
InformationRecord DecodeInformation(const std::vector<uint8_t>& record);

// The whole package's size as soon as the bytes received so far tell it.
std::optional<uint64_t> DeclaredSize(Layout layout, const std::vector<uint8_t>& received);
// For a complete package: whether its checksum matches its contents.
bool ChecksumMatches(Layout layout, const std::vector<uint8_t>& package);

std::vector<Segment> Segments(const std::vector<uint8_t>& dataPackage);
std::vector<OptionEntry> OptionEntries(const std::vector<uint8_t>& optionPackage);

} // namespace BoxPackage
