#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a download to the box carries besides the job: the 48-byte information
// record (little-endian), the offsets the package sizes go to, and where the
// firmware image is looked for. They belong to one request, never to the
// manager, so two requests cannot see each other's record.
namespace DownloadLayout {
constexpr size_t kRecordSize = 48;
constexpr size_t kDeviceTypeOffset = 0;
constexpr size_t kDeviceTypeLength = 6; // of an 8-byte zero-padded field
constexpr size_t kExternalPowerOffset = 8;
constexpr size_t kSelectionOffset = 9;
constexpr size_t kOperationOffset = 10;
constexpr size_t kProgramTimesOffset = 12;
constexpr size_t kSpecifiedAddressOffset = 16;
constexpr size_t kSpecifiedDataOffset = 20;
constexpr size_t kOptionSizeOffset = 24;
constexpr size_t kEepromSizeOffset = 28;
constexpr size_t kFlashSizeOffset = 32;
constexpr size_t kEepromStartOffset = 36;
constexpr size_t kFlashStartOffset = 40;
constexpr size_t kVoltageTenthsOffset = 44;
constexpr size_t kVoltageUnitsOffset = 45;
constexpr size_t kChipBitOffset = 46;
// Pieces of a package travel in blocks of at most this many bytes.
constexpr size_t kPieceSize = 64;
} // namespace DownloadLayout

using DownloadRecordBytes = std::array<uint8_t, DownloadLayout::kRecordSize>;

void PutLe32(uint8_t* at, uint32_t value);

// The firmware image a firmware update sends: the path the update manager
// held when the update was asked for, and the staging folder's image as the
// fallback. Both taken on the GUI thread.
struct FirmwareSource {
    wxString path;
    wxString fallbackPath;
};
