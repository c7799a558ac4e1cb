/*
 * Builds the whole S-record text in one string: SRecordText cuts segments into pieces, and
 * AppendRecord frames each with its count, address and checksum.
 */
#include "rows/SRecordWriter.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kHeaderNameLength = 40;
// A count byte covers the address, the data and the checksum.
constexpr size_t kLongestRecord = 255 - 4 - 1;

void AppendByte(std::string& text, uint8_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

void AppendRecord(std::string& text, char type, uint32_t address, size_t addressBytes,
                  const uint8_t* bytes, size_t length)
{
    text += 'S';
    text += type;
    uint8_t sum = 0;
    auto put = [&](uint8_t value) {
        AppendByte(text, value);
        sum = static_cast<uint8_t>(sum + value);
    };
    // The count includes the checksum byte: 4 address bytes and 16 data bytes give 21, written
    // "15".
    put(static_cast<uint8_t>(addressBytes + length + 1));
    for (size_t shift = addressBytes; shift-- > 0;)
        put(static_cast<uint8_t>(address >> (8 * shift)));
    for (size_t i = 0; i < length; ++i)
        put(bytes[i]);
    // Bypasses `put`, as the sum must not include the checksum itself; the complement makes count,
    // address, data and checksum add up to 0xFF in the low byte.
    AppendByte(text, static_cast<uint8_t>(~sum));
    text += "\r\n";
}

} // namespace

std::string SRecordText(const std::vector<MemorySegment>& segments, const std::string& headerName,
                        size_t recordBytes)
{
    // Zero would keep the loop below from advancing; above 250 the count byte would overflow.
    recordBytes = std::clamp<size_t>(recordBytes, 1, kLongestRecord);
    std::string text;
    const std::string name = headerName.substr(0, kHeaderNameLength);
    AppendRecord(text, '0', 0, 2, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    for (const MemorySegment& segment : segments) {
        for (size_t done = 0; done < segment.bytes.size(); done += recordBytes) {
            const size_t length = std::min(recordBytes, segment.bytes.size() - done);
            AppendRecord(text, '3', segment.address + static_cast<uint32_t>(done), 4,
                         segment.bytes.data() + done, length);
        }
    }
    // The first segment in the caller's order, not the lowest address.
    const uint32_t start = segments.empty() ? 0 : segments.front().address;
    AppendRecord(text, '7', start, 4, nullptr, 0);
    return text;
}
