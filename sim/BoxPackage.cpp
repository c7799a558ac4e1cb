/*
 * Decodes the packages sent to the box: a fixed information record, and option and data packages
 * that open with a checksum and a count. DeclaredSize works out the full length from the bytes
 * received so far. ChecksumMatches then walks the entries through OptionEntries or Segments and
 * compares a CRC over their contents.
 */
#include "BoxPackage.h"

#include "BoxCrc16.h"

namespace BoxPackage {
namespace {

constexpr size_t kHeaderSize = 8; // checksum, count
constexpr size_t kSegmentHeaderSize = 8;
constexpr size_t kOptionEntrySize = 5;

// No value means that more bytes are needed. Each segment header must have arrived, but the last
// segment's data need not: a count of 1 and a size of 100 give 8 + 8 + 100 = 116 once 16 bytes are
// in.
std::optional<uint64_t> DeclaredDataSize(const std::vector<uint8_t>& received)
{
    if (received.size() < kHeaderSize)
        return std::nullopt;
    const uint32_t count = ReadLe32(received, 4);
    // Kept in 64 bits because a few 32-bit segment sizes could wrap a narrower sum.
    uint64_t offset = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset + kSegmentHeaderSize > received.size())
            return std::nullopt;
        offset += kSegmentHeaderSize + ReadLe32(received, static_cast<size_t>(offset));
    }
    return offset;
}

uint16_t DataChecksum(const std::vector<uint8_t>& package)
{
    uint16_t crc = kBoxCrc16Initial;
    // The CRC runs on from one segment to the next; addresses and sizes are not covered.
    for (const Segment& segment : Segments(package))
        crc = BoxCrc16(segment.bytes.data(), segment.bytes.size(), crc);
    return crc;
}

uint16_t OptionChecksum(const std::vector<uint8_t>& package)
{
    uint16_t crc = kBoxCrc16Initial;
    // Only the value byte counts, not the four bytes before it.
    for (const OptionEntry& entry : OptionEntries(package))
        crc = BoxCrc16(&entry.value, 1, crc);
    return crc;
}

} // namespace

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    // Bytes past the end read as zero: 34 12 alone gives 0x1234.
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

InformationRecord DecodeInformation(const std::vector<uint8_t>& record)
{
    InformationRecord info;
    auto byte = [&](size_t offset) -> uint8_t {
        return offset < record.size() ? record[offset] : 0;
    };
    // Stops at a zero byte or after eight characters, so a full-length name needs no terminator.
    for (size_t i = 0; i < 8 && byte(i) != 0; ++i)
        info.deviceType += static_cast<char>(byte(i));
    info.externalPower = byte(8);
    info.selection = byte(9);
    info.operation = byte(10);
    info.reserved11 = byte(11);
    info.programTimes = ReadLe32(record, 12);
    info.specifiedAddress = ReadLe32(record, 16);
    info.specifiedData = ReadLe32(record, 20);
    info.optionSize = ReadLe32(record, kOptionSizeOffset);
    info.eepromSize = ReadLe32(record, kEepromSizeOffset);
    info.flashSize = ReadLe32(record, kFlashSizeOffset);
    info.eepromStart = ReadLe32(record, 36);
    info.flashStart = ReadLe32(record, 40);
    info.voltageTenths = byte(44);
    info.voltageUnits = byte(45);
    info.chipBits = byte(46);
    info.reserved47 = byte(47);
    return info;
}

std::optional<uint64_t> DeclaredSize(Layout layout, const std::vector<uint8_t>& received)
{
    switch (layout) {
    case Layout::Information:
        return kInformationSize;
    case Layout::Options:
        if (received.size() < kHeaderSize)
            return std::nullopt;
        // Widened before multiplying, so a huge count cannot wrap. Three entries give 8 + 5 * 3 =
        // 23.
        return kHeaderSize + uint64_t{kOptionEntrySize} * ReadLe32(received, 4);
    case Layout::Data:
        break;
    }
    return DeclaredDataSize(received);
}

bool ChecksumMatches(Layout layout, const std::vector<uint8_t>& package)
{
    switch (layout) {
    case Layout::Information:
        return true;
    case Layout::Options:
        // All 32 stored bits are compared with a 16-bit CRC, so the upper two bytes must be zero.
        return ReadLe32(package, 0) == OptionChecksum(package);
    case Layout::Data:
        break;
    }
    return ReadLe32(package, 0) == DataChecksum(package);
}

std::vector<Segment> Segments(const std::vector<uint8_t>& dataPackage)
{
    std::vector<Segment> segments;
    const uint32_t count = ReadLe32(dataPackage, 4);
    size_t offset = kHeaderSize;
    // The declared count is only an upper limit; the walk also ends where the next header no
    // longer fits.
    for (uint32_t i = 0; i < count && offset + kSegmentHeaderSize <= dataPackage.size(); ++i) {
        const uint32_t size = ReadLe32(dataPackage, offset);
        Segment segment;
        segment.address = ReadLe32(dataPackage, offset + 4);
        offset += kSegmentHeaderSize;
        // A segment cut short is dropped whole, and those before it are kept.
        if (offset + size > dataPackage.size())
            break;
        segment.bytes.assign(dataPackage.begin() + offset, dataPackage.begin() + offset + size);
        offset += size;
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::vector<OptionEntry> OptionEntries(const std::vector<uint8_t>& optionPackage)
{
    std::vector<OptionEntry> entries;
    const uint32_t count = ReadLe32(optionPackage, 4);
    size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < count && offset + kOptionEntrySize <= optionPackage.size(); ++i) {
        entries.push_back({ReadLe32(optionPackage, offset), optionPackage[offset + 4]});
        offset += kOptionEntrySize;
    }
    return entries;
}

} // namespace BoxPackage
