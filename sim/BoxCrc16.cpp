/*
 * Folds bytes in bit by bit; passing a result back in continues the same checksum.
 */
#include "BoxCrc16.h"

uint16_t BoxCrc16(const uint8_t* data, size_t size, uint16_t crc)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
    }
    return crc;
}
