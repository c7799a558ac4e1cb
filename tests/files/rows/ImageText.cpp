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

std::vector<uint8_t> Counting(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<uint8_t>(first + index);
    return bytes;
}

ShapeData Line(const std::string& address, const std::string& bytes)
{
    ShapeData line;
    line.address = address;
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
