/*
 * Checks the lines an image reader produced and ends the run at the first broken rule. The address
 * text is validated before it is converted, so the limit check compares real numbers.
 */
#include "ImageChecks.h"

#include "FuzzSupport.h"

uint64_t LineAddress(const ShapeData& line)
{
    FUZZ_CHECK(line.address.size() == 10 && line.address.compare(0, 2, "0x") == 0 &&
                   IsUpperHex(line.address.substr(2), 8),
               "address text \"" + line.address + "\"");
    return std::stoull(line.address.substr(2), nullptr, 16);
}

void CheckImageLines(const std::vector<ShapeData>& lines, uint64_t end)
{
    for (const ShapeData& line : lines) {
        const uint64_t address = LineAddress(line);
        // The limit itself is exclusive for bytes but may be reached by the sum: with an end of
        // 0x100000000, two bytes at 0xFFFFFFFE pass and three do not.
        FUZZ_CHECK(address + line.bytes.size() <= end, "line " + line.address + " of " +
                                                           std::to_string(line.bytes.size()) +
                                                           " bytes passes the address limit");
        for (const ByteText& byte : line.bytes)
            FUZZ_CHECK(IsUpperHex(byte.str(), 2), "byte text \"" + byte.str() + "\"");
        FUZZ_CHECK(line.name.empty() && line.number == 0 && !line.literal && line.choice == 0,
                   "an image line sets only its address and bytes");
    }
}

std::string LineDigits(const ShapeData& line)
{
    std::string digits;
    for (const ByteText& byte : line.bytes)
        digits += byte.str();
    return digits;
}
