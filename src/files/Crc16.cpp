/*
 * Advances a running checksum that the caller holds between calls, so data may be fed in pieces.
 * One function shifts bit by bit. The other replaces each byte's eight shifts with one lookup in a
 * table built at compile time.
 */
#include "Crc16.h"

#include <wx/debug.h>

void UpdateCrc16(const uint8_t* bytes, size_t count, uint32_t& checksum)
{
    wxCHECK_RET(bytes != nullptr || count == 0, "checksum over no bytes");
    for (size_t index = 0; index < count; ++index) {
        checksum ^= bytes[index];
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (checksum & 1u) != 0;
            checksum >>= 1;
            if (carry)
                checksum ^= 0xA001u;
        }
    }
}

namespace {

struct Crc16Table {
    uint16_t entries[256];
};

// The remainder of each byte value after eight steps of the bit loop.
constexpr Crc16Table MakeCrc16Table()
{
    Crc16Table table{};
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t remainder = value;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder & 1u) != 0 ? (remainder >> 1) ^ 0xA001u : remainder >> 1;
        table.entries[value] = static_cast<uint16_t>(remainder);
    }
    return table;
}

constexpr Crc16Table kCrc16Table = MakeCrc16Table();

} // namespace

void UpdateCrc16ByTable(const uint8_t* bytes, size_t count, uint32_t& checksum)
{
    wxCHECK_RET(bytes != nullptr || count == 0, "checksum over no bytes");
    // Higher bits would otherwise shift down into the result.
    uint32_t crc = checksum & 0xFFFFu;
    // The low byte of crc and the data byte pick the entry together: from 0xFFFF, byte 0x01 picks
    // entry 0xFE, giving 0x00FF ^ entries[0xFE].
    for (size_t index = 0; index < count; ++index)
        crc = (crc >> 8) ^ kCrc16Table.entries[(crc ^ bytes[index]) & 0xFFu];
    checksum = crc;
}
