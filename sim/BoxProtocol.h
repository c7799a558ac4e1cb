#pragma once

#include <cstdint>

// The box's side of the command-block protocol: the codes and fixed values the
// box's firmware knows. Kept apart from the host's own definitions on purpose,
// so a wrong value on the host is caught by the box instead of being shared.
namespace BoxProtocol {

namespace Command {
constexpr uint8_t ExitProgramMode = 0x3E;
constexpr uint8_t EnterProgramMode = 0x3F;
constexpr uint8_t EraseArea = 0x40;
constexpr uint8_t WriteBlock = 0x41;
constexpr uint8_t ReadBlock = 0x42;
constexpr uint8_t BlankCheck = 0x43;
constexpr uint8_t ClearTarget = 0x45;
constexpr uint8_t Identify = 0x46;
constexpr uint8_t QueryStatus = 0x47;
constexpr uint8_t EraseSector = 0x48;
constexpr uint8_t Download = 0x4A;
constexpr uint8_t Version = 0x4C;
constexpr uint8_t FirmwarePiece = 0x4F;
} // namespace Command

// The parameter of erase, write, read and blank check.
namespace Area {
constexpr uint16_t Options = 1;
constexpr uint16_t Eeprom = 2;
constexpr uint16_t Flash = 3;
} // namespace Area

// The parameter of a download block.
namespace Part {
constexpr uint16_t Information = 0;
constexpr uint16_t Options = 1;
constexpr uint16_t Eeprom = 2;
constexpr uint16_t Flash = 3;
} // namespace Part

// Byte 1 of a command report.
enum class Direction : uint8_t {
    Read = 1,  // the box answers with an input report
    Write = 2, // a data report follows
};

constexpr uint8_t kHeaderMark = 0x0C;         // byte 3 of every command report
constexpr uint16_t kEndMarkerParameter = 237; // closes a multi-block transfer
constexpr uint8_t kMaxPayload = 64;

// Status codes the box reports to the status query. 0, 7 and 18 mean
// something to the host; the others are this box's own and reach the user
// only as numbers.
namespace Status {
constexpr uint8_t Ok = 0;
constexpr uint8_t MalformedReport = 1; // the report breaks the layout
constexpr uint8_t UnknownCommand = 2;
constexpr uint8_t NotInProgramMode = 3;  // a memory command outside program mode
constexpr uint8_t OutOfRange = 4;        // address or length outside the area, or no sector there
constexpr uint8_t BadParameter = 5;      // area, part, address or length the command does not take
constexpr uint8_t ReadProtected = 6;     // Flash read of a protected chip
constexpr uint8_t NotBlank = 7;          // the blank check completed and found programmed bytes
constexpr uint8_t ChecksumMismatch = 8;  // a download or firmware package failed its CRC
constexpr uint8_t TransferOverflow = 9;  // more bytes than the package declares
constexpr uint8_t PackageMismatch = 10;  // information record sizes disagree with the packages
constexpr uint8_t FirmwareNotTaken = 11; // a firmware end marker closed no whole, good image
constexpr uint8_t NoTarget = 12;         // program mode asked with no target on the socket
constexpr uint8_t Acceptable = 18;       // never produced by the box itself; tests inject it
} // namespace Status

} // namespace BoxProtocol
