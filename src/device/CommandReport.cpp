/*
 * Packs a command into a fixed-size report and moves block data in and out behind the identifier
 * byte. ApplyPayload works on an array that Build has filled, so header bytes past a short payload
 * remain.
 */
#include "CommandReport.h"

#include <algorithm>
#include <cstring>

namespace CommandReport {

Report Build(const DeviceCommand& command, uint8_t direction)
{
    Report report{};
    const auto lengthLow = static_cast<uint8_t>(command.length & 0xFF);
    report[0] = 0;
    report[1] = direction;
    report[2] = lengthLow;
    report[3] = kHeaderConstant;
    report[4] = command.command;
    report[5] = static_cast<uint8_t>(command.parameter >> 8);
    report[6] = static_cast<uint8_t>(command.parameter & 0xFF);
    // Lowest byte first: address 0x00012345 puts 45 23 01 00 into bytes 7 to 10.
    for (int i = 0; i < 4; ++i)
        report[7 + i] = static_cast<uint8_t>((command.address >> (8 * i)) & 0xFF);
    report[11] = lengthLow;
    return report;
}

void ApplyPayload(Report& report, const uint8_t* payload, uint16_t length)
{
    // 64 bytes after the identifier exactly fill the report; a longer length is cut without an
    // error.
    const size_t count = std::min<size_t>(length, kMaxBlockPayload);
    if (count && payload)
        std::memcpy(report.data() + 1, payload, count);
}

void CopyAnswer(const Report& report, uint8_t* destination, uint16_t length)
{
    const size_t count = std::min<size_t>(length, kMaxBlockPayload);
    if (count && destination)
        std::memcpy(destination, report.data() + 1, count);
}

wxString StatusText(uint8_t code)
{
    return wxString::Format(" Error Code: %02d.\n", static_cast<int>(code));
}

} // namespace CommandReport
