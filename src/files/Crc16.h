#pragma once

#include <cstddef>
#include <cstdint>

// Adds `count` bytes to a running CRC-16/MODBUS checksum (reflected polynomial
// 0xA001, no final inversion). Callers start from 0xFFFF; only the low 16 bits
// of `checksum` carry meaning.
void UpdateCrc16(const uint8_t* bytes, size_t count, uint32_t& checksum);

// The same checksum a byte at a time through a 256-entry table: the grids
// checksum every shown byte of images of millions of rows, where the bit loop
// above costs several times as much. Same arguments, same result.
void UpdateCrc16ByTable(const uint8_t* bytes, size_t count, uint32_t& checksum);
