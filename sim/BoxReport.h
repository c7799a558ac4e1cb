#pragma once

#include "BoxProtocol.h"
#include "FakeHidBackend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How the box reads the reports it receives and lays out the ones it sends.
//
// Command report, as the box expects it (65 bytes):
//   byte 0        report identifier, 0
//   byte 1        direction: 1 read (the box answers), 2 write (a data report follows)
//   byte 2        length, 1 to 64
//   byte 3        0x0C
//   byte 4        command code
//   bytes 5, 6    parameter, most significant byte first
//   bytes 7..10   address, least significant byte first
//   byte 11       length, repeated
//   bytes 12..64  zero
// Data report: byte 0 is 0, bytes 1..n carry the n = length payload bytes and
// bytes n+1..64 repeat the command report exactly.
// Answer report: byte 0 is the report identifier 0 and answer byte k travels
// in report byte k + 1, so answer byte 0 (a status code, the first identifier
// character) sits in report byte 1.
namespace BoxReport {

constexpr size_t kReportSize = 65;

struct Header {
    uint8_t directionByte = 0; // as received; only 1 and 2 pass the layout check
    uint8_t command = 0;
    uint16_t parameter = 0;
    uint32_t address = 0;
    uint8_t length = 0;

    bool IsWrite() const
    {
        return directionByte == static_cast<uint8_t>(BoxProtocol::Direction::Write);
    }
};

// Why a command report fails the layout check.
enum class LayoutFault {
    None,
    Size,           // not 65 bytes
    ReportId,       // byte 0 is not 0
    Direction,      // byte 1 is neither 1 nor 2, or not the way the command travels
    HeaderMark,     // byte 3 is not 0x0C
    LengthMismatch, // bytes 2 and 11 differ
    LengthRange,    // length 0 or above 64
    UnusedByte,     // a byte from 12 on is not 0
    DataReport,     // a data report that does not repeat its command report
};

// Reads the header fields whether or not the report passes the check, so the
// box can still tell that a data report is on its way.
Header DecodeHeader(const HidReport& report);
LayoutFault CheckCommandReport(const HidReport& report);
// Whether `data` is the data report that follows `command` with `length`
// payload bytes.
bool IsDataReportOf(const HidReport& command, const HidReport& data, size_t length);
// The payload bytes of a data report (bytes 1..length).
std::vector<uint8_t> Payload(const HidReport& data, size_t length);
// An input report carrying `answer` (at most 64 bytes) from answer byte 0 on;
// the unused answer bytes are 0.
HidReport EncodeAnswer(const std::vector<uint8_t>& answer);

} // namespace BoxReport
