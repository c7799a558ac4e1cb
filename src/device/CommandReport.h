#pragma once

#include "DeviceCommand.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

// The byte layout of the reports that carry command blocks.
//
// Command report (65 bytes):
//   0      report identifier, 0
//   1      direction: 1 read (an input report answers), 2 write (a data report follows)
//   2      length, low 8 bits
//   3      0x0C
//   4      command code
//   5, 6   parameter, high byte first
//   7..10  address, least significant byte first
//   11     length, low 8 bits, again
//   12..64 0
// Data report: the command report just sent with bytes 1..n replaced by the n
// payload bytes (n = min(length, 64)); the bytes after n keep their values.
// Answer report: byte 0 is the report identifier; "answer byte k" is report
// byte k + 1.
namespace CommandReport {

constexpr size_t kLength = 65;
constexpr uint8_t kDirectionRead = 1;
constexpr uint8_t kDirectionWrite = 2;
constexpr uint8_t kHeaderConstant = 0x0C;

using Report = std::array<uint8_t, kLength>;

Report Build(const DeviceCommand& command, uint8_t direction);
// Turns a command report into its data report in place.
void ApplyPayload(Report& report, const uint8_t* payload, uint16_t length);
// Copies answer bytes 0..min(length, 64)-1 (report bytes 1..) to `destination`.
void CopyAnswer(const Report& report, uint8_t* destination, uint16_t length);

// " Error Code: %02d." and a line break: follows a failure text when the box
// reported a status code.
wxString StatusText(uint8_t code);

} // namespace CommandReport
