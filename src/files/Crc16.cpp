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
