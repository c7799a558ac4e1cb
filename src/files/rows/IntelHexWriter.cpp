/*
 * Turns memory segments into Intel HEX text, cutting each into records and writing the upper
 * address bits only when they change. Those bits stay in force from one segment to the next, so
 * the order of the segments decides where address records appear.
 */
#include "rows/IntelHexWriter.h"

#include <algorithm>

namespace {

constexpr size_t kRecordBytes = 16;
constexpr uint8_t kDataRecord = 0x00;
constexpr uint8_t kEndRecord = 0x01;
constexpr uint8_t kExtendedLinearAddress = 0x04;

void AppendByte(std::string& text, uint8_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

void AppendRecord(std::string& text, uint8_t type, uint16_t offset, const uint8_t* bytes,
                  size_t length)
{
    text += ':';
    uint8_t sum = 0;
    auto put = [&](uint8_t value) {
        AppendByte(text, value);
        sum = static_cast<uint8_t>(sum + value);
    };
    put(static_cast<uint8_t>(length));
    put(static_cast<uint8_t>(offset >> 8));
    put(static_cast<uint8_t>(offset & 0xFF));
    put(type);
    for (size_t i = 0; i < length; ++i)
        put(bytes[i]);
    // The checksum makes all bytes of a record add up to 0 modulo 256: the end record sums to 1,
    // so it closes with FF.
    AppendByte(text, static_cast<uint8_t>(-sum));
    text += "\r\n";
}

} // namespace

std::string IntelHexText(const std::vector<MemorySegment>& segments)
{
    std::string text;
    uint32_t upper = 0; // the upper address bits in force
    for (const MemorySegment& segment : segments) {
        size_t done = 0;
        while (done < segment.bytes.size()) {
            const uint32_t address = segment.address + static_cast<uint32_t>(done);
            if ((address >> 16) != upper) {
                upper = address >> 16;
                const uint8_t bits[2] = {static_cast<uint8_t>(upper >> 8),
                                         static_cast<uint8_t>(upper & 0xFF)};
                AppendRecord(text, kExtendedLinearAddress, 0, bits, 2);
            }
            // At address 0x1FFF8 this is 8, so the record stops after 8 bytes and the next pass
            // writes upper bits 0x0002 first.
            const size_t toBoundary = 0x10000 - (address & 0xFFFF);
            const size_t length = std::min({kRecordBytes, segment.bytes.size() - done, toBoundary});
            AppendRecord(text, kDataRecord, static_cast<uint16_t>(address & 0xFFFF),
                         segment.bytes.data() + done, length);
            done += length;
        }
    }
    AppendRecord(text, kEndRecord, 0, nullptr, 0);
    return text;
}
