#pragma once

#include <cstdint>

// Command codes the box understands.
namespace CommandCode {
constexpr uint8_t ExitProgramMode = 0x3E;   // '>'
constexpr uint8_t EnterProgramMode = 0x3F;  // '?'
constexpr uint8_t EraseArea = 0x40;         // '@'
constexpr uint8_t WriteBlock = 0x41;        // 'A'
constexpr uint8_t ReadBlock = 0x42;         // 'B'
constexpr uint8_t BlankCheck = 0x43;        // 'C'
constexpr uint8_t ClearTarget = 0x45;       // 'E'
constexpr uint8_t Identify = 0x46;          // 'F'
constexpr uint8_t QueryStatus = 0x47;       // 'G'
constexpr uint8_t EraseSector = 0x48;       // 'H'
constexpr uint8_t Download = 0x4A;          // 'J'
constexpr uint8_t ProgrammerVersion = 0x4C; // 'L'
constexpr uint8_t FirmwarePiece = 0x4F;     // 'O'
} // namespace CommandCode

// Memory areas, the parameter of erase, write, read and blank check.
namespace MemoryArea {
constexpr uint16_t Options = 1;
constexpr uint16_t Eeprom = 2; // EEPROM or NVR
constexpr uint16_t Flash = 3;
} // namespace MemoryArea

// Part numbers of a download to the box.
namespace DownloadPart {
constexpr uint16_t Information = 0;
constexpr uint16_t Options = 1;
constexpr uint16_t EepromData = 2;
constexpr uint16_t FlashData = 3;
} // namespace DownloadPart

// Status codes with a meaning of their own to callers.
namespace StatusCode {
constexpr uint8_t Success = 0;
constexpr uint8_t BlankCheckDone = 7; // a blank check that still completed
constexpr uint8_t Acceptable = 18;    // after full identification or a download block
} // namespace StatusCode

// The parameter of the block that closes a multi-block transfer.
constexpr uint16_t kEndMarkerParameter = 237;
// At most this many payload bytes travel in one block.
constexpr uint16_t kMaxBlockPayload = 64;

// One command block as the engine asks for it. `data` is the destination of a
// read or the source of a write, at least `length` bytes, not owned.
struct DeviceCommand {
    uint8_t command = 0;
    uint16_t parameter = 0;
    uint32_t address = 0;
    uint16_t length = 0;
    uint8_t* data = nullptr;
};
