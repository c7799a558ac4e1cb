#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final
// inversion), the checksum of download and firmware packages. The box computes
// it itself: it is the peer that checks what the host computed.
constexpr uint16_t kBoxCrc16Initial = 0xFFFF;

uint16_t BoxCrc16(const uint8_t* data, size_t size, uint16_t crc = kBoxCrc16Initial);
