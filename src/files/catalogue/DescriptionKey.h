#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Device descriptions are stored scrambled: every byte is exclusive-ored with
// one byte of this table, the one at the byte's file offset modulo 8. The
// reader in the program and the description tool for the people who write
// descriptions both use this one table, so it lives here and nowhere else.
// The header needs nothing but the standard library, so that the tool builds
// without the rest of the files library.
inline constexpr std::array<uint8_t, 8> kDescriptionKey = {0x5A, 0xC3, 0x17, 0x8E,
                                                           0x62, 0xB9, 0x2D, 0xF4};

// Scrambles or unscrambles `count` bytes in place; the operation is its own
// inverse. `offset` is the file offset of the first byte, for callers that
// work piece by piece. Every byte is transformed and none is added or dropped,
// line ends and end-of-text bytes included.
inline void ApplyDescriptionKey(char* bytes, size_t count, uint64_t offset = 0)
{
    for (size_t index = 0; index < count; ++index) {
        const uint8_t key = kDescriptionKey[(offset + index) % kDescriptionKey.size()];
        bytes[index] = static_cast<char>(static_cast<uint8_t>(bytes[index]) ^ key);
    }
}
