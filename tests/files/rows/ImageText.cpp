/*
 * Turns numbers into the text of Intel HEX and S-record lines, and into the ShapeData lines a
 * reader should produce from them. The short record functions fix the type and address width and
 * pass the rest to HexRecord or SRecord, which add up the checksum while appending digits. Results
 * carry no line end, so callers add one or join records directly. No state is shared between
 * calls.
 */
#include "ImageText.h"

#include <cstdio>

std::string HexRecord(int type, unsigned offset, const std::vector<uint8_t>& data)
{
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) +
                   static_cast<unsigned>(type);
    char digits[3];
    std::string record = ":";
    auto append = [&](unsigned value) {
        std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
        record += digits;
    };
    append(static_cast<unsigned>(data.size()));
    append(offset >> 8);
    append(offset);
    append(static_cast<unsigned>(type));
    for (uint8_t byte : data) {
        append(byte);
        sum += byte;
    }
    // The two's complement of the sum, so all bytes of a record add up to 0 modulo 256. The end
    // record sums to 1 and gets FF; a sum ending in 00 gives 0x100, which append masks to 00.
    append(0x100 - (sum & 0xFF));
    return record;
}

std::string DataRecord(unsigned offset, const std::vector<uint8_t>& data)
{
    return HexRecord(0, offset, data);
}

std::string EndRecord()
{
    return HexRecord(1, 0, {});
}

std::string SRecord(char type, uint32_t address, size_t addressBytes,
                    const std::vector<uint8_t>& data)
{
    std::string record = {'S', type};
    unsigned sum = 0;
    char digits[3];
    auto append = [&](unsigned value) {
        std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
        record += digits;
        sum += value & 0xFF;
    };
    // The count covers the address, the data and the checksum byte itself: one data byte at a
    // 16-bit address gives 2 + 1 + 1 = 4.
    append(static_cast<unsigned>(addressBytes + data.size() + 1));
    // Highest address byte first; testing before the decrement lets the unsigned counter reach 0
    // without wrapping inside the loop.
    for (size_t shift = addressBytes; shift-- > 0;)
        append(address >> (8 * shift));
    for (uint8_t byte : data)
        append(byte);
    // The ones' complement of count, address and data. S1(0, {0x5A}) sums to 0x04 + 0x5A = 0x5E
    // and ends in A1: "S10400005AA1".
    std::snprintf(digits, sizeof digits, "%02X", 0xFF - (sum & 0xFF));
    return record + digits;
}

std::string S1(uint32_t address, const std::vector<uint8_t>& data)
{
    return SRecord('1', address, 2, data);
}

std::string S2(uint32_t address, const std::vector<uint8_t>& data)
{
    return SRecord('2', address, 3, data);
}

std::string S3(uint32_t address, const std::vector<uint8_t>& data)
{
    return SRecord('3', address, 4, data);
}

std::vector<uint8_t> Counting(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    // The cast wraps, so 255 is followed by 0.
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<uint8_t>(first + index);
    return bytes;
}

ShapeData Line(const std::string& address, const std::string& bytes)
{
    ShapeData line;
    line.address = address;
    // Writing the bound as index + 1 keeps an empty string from underflowing; a single digit left
    // over at the end is dropped.
    for (size_t index = 0; index + 1 < bytes.size(); index += 2)
        line.bytes.emplace_back(std::string_view(bytes).substr(index, 2));
    return line;
}

ShapeData Line(const std::string& address, const std::vector<uint8_t>& bytes)
{
    ShapeData line;
    line.address = address;
    for (uint8_t byte : bytes)
        line.bytes.push_back(ByteText::FromByte(byte));
    return line;
}
