#include "rows/ShapeData.h"

#include <ostream>

bool operator==(const ShapeData& a, const ShapeData& b)
{
    return a.name == b.name && a.address == b.address && a.bytes == b.bytes &&
           a.number == b.number && a.literal == b.literal && a.choice == b.choice;
}

bool operator!=(const ShapeData& a, const ShapeData& b)
{
    return !(a == b);
}

std::ostream& operator<<(std::ostream& stream, const ShapeData& line)
{
    stream << "{name \"" << line.name << "\", address \"" << line.address << "\", bytes ";
    for (const ByteText& byte : line.bytes)
        stream << byte.view() << ' ';
    return stream << "(" << line.bytes.size() << "), number " << line.number << ", literal "
                  << line.literal << ", choice " << line.choice << "}";
}

std::string FormatAddressText(uint32_t address)
{
    // Written by hand rather than with a formatting call: images format one
    // address per line, millions of them for a large image.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    for (int position = 9; position >= 2; --position) {
        text[position] = kDigits[address & 0x0F];
        address >>= 4;
    }
    return text;
}
