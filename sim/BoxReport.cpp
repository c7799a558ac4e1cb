/*
 * Turns raw reports into header fields and payload bytes, and answers back into reports, keeping
 * no state between calls. DecodeHeader reads without judging, while CheckCommandReport names the
 * first rule a command report breaks. IsDataReportOf ties a data report to its command, after
 * which Payload takes the bytes out.
 */
#include "BoxReport.h"

#include <algorithm>

namespace BoxReport {
namespace {

constexpr size_t kDirectionByte = 1;
constexpr size_t kLengthByte = 2;
constexpr size_t kMarkByte = 3;
constexpr size_t kCommandByte = 4;
constexpr size_t kParameterHigh = 5;
constexpr size_t kParameterLow = 6;
constexpr size_t kAddressFirst = 7; // least significant byte
constexpr size_t kLengthAgainByte = 11;
constexpr size_t kFirstUnusedByte = 12;

} // namespace

Header DecodeHeader(const HidReport& report)
{
    Header header;
    // Too short to hold byte 11: the default header results, whose direction byte 0 makes
    // IsWrite() false.
    if (report.size() < kFirstUnusedByte)
        return header;
    header.directionByte = report[kDirectionByte];
    header.length = report[kLengthByte];
    header.command = report[kCommandByte];
    // Most significant byte first: bytes 0x00 and 0xED give 237, the end marker's parameter.
    header.parameter = static_cast<uint16_t>((report[kParameterHigh] << 8) | report[kParameterLow]);
    // Least significant byte first, unlike the parameter: 00 10 00 00 gives 0x1000.
    for (size_t i = 0; i < 4; ++i)
        header.address |= static_cast<uint32_t>(report[kAddressFirst + i]) << (8 * i);
    return header;
}

LayoutFault CheckCommandReport(const HidReport& report)
{
    // Must stay first, as the checks below index the report up to its last byte.
    if (report.size() != kReportSize)
        return LayoutFault::Size;
    if (report[0] != 0)
        return LayoutFault::ReportId;
    const uint8_t direction = report[kDirectionByte];
    if (direction != static_cast<uint8_t>(BoxProtocol::Direction::Read) &&
        direction != static_cast<uint8_t>(BoxProtocol::Direction::Write))
        return LayoutFault::Direction;
    if (report[kMarkByte] != BoxProtocol::kHeaderMark)
        return LayoutFault::HeaderMark;
    if (report[kLengthByte] != report[kLengthAgainByte])
        return LayoutFault::LengthMismatch;
    if (report[kLengthByte] == 0 || report[kLengthByte] > BoxProtocol::kMaxPayload)
        return LayoutFault::LengthRange;
    const bool unusedClear = std::all_of(report.begin() + kFirstUnusedByte, report.end(),
                                         [](uint8_t byte) { return byte == 0; });
    return unusedClear ? LayoutFault::None : LayoutFault::UnusedByte;
}

bool IsDataReportOf(const HidReport& command, const HidReport& data, size_t length)
{
    if (command.size() != kReportSize || data.size() != kReportSize || data[0] != 0)
        return false;
    if (length == 0 || length > BoxProtocol::kMaxPayload)
        return false;
    // With length 3, bytes 4 to 64 must equal the command's. With length 64 nothing is left to
    // compare, so the size and identifier checks decide alone.
    return std::equal(command.begin() + 1 + length, command.end(), data.begin() + 1 + length);
}

std::vector<uint8_t> Payload(const HidReport& data, size_t length)
{
    const size_t count = std::min(length, !data.empty() ? data.size() - 1 : 0);
    return std::vector<uint8_t>(data.begin() + 1, data.begin() + 1 + count);
}

HidReport EncodeAnswer(const std::vector<uint8_t>& answer)
{
    HidReport report(kReportSize, 0);
    // An answer beyond 64 bytes is cut, because byte 0 stays reserved for the identifier.
    const size_t count = std::min(answer.size(), kReportSize - 1);
    std::copy_n(answer.begin(), count, report.begin() + 1);
    return report;
}

} // namespace BoxReport
