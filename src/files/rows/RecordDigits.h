#pragma once

#include "rows/RowList.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

// What the readers of text images (Intel HEX, S-record) share: the digits,
// the memory reserved from the file's size and how a bad record is quoted.
namespace RecordDigits {

constexpr std::array<int8_t, 256> MakeDigitTable()
{
    std::array<int8_t, 256> table{};
    for (auto& value : table)
        value = -1;
    for (int digit = 0; digit < 10; ++digit)
        table['0' + digit] = static_cast<int8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        table['A' + digit] = static_cast<int8_t>(10 + digit);
        table['a' + digit] = static_cast<int8_t>(10 + digit);
    }
    return table;
}

inline constexpr std::array<int8_t, 256> kDigitValue = MakeDigitTable();

// The byte written by two hexadecimal digits, or -1 when either is not one.
inline int DecodeByte(const char* digits)
{
    // The table's -1 for "no digit" is meant to stay negative.
    // NOLINTBEGIN(bugprone-signed-char-misuse)
    const int high = kDigitValue[static_cast<unsigned char>(digits[0])];
    const int low = kDigitValue[static_cast<unsigned char>(digits[1])];
    // NOLINTEND(bugprone-signed-char-misuse)
    return (high | low) < 0 ? -1 : (high << 4) | low;
}

// Decodes `count` bytes from 2 * count digits into `out` and adds them to
// `sum`; false at the first character that is not a digit.
bool DecodeBytes(const char* digits, size_t count, uint8_t* out, unsigned& sum);

// Each data byte takes two characters of the file, so half the file's size
// bounds the bytes. Reserving that much up front means the byte buffer never
// grows by copying itself; the part never used is address space the system
// does not back with memory. Rows mostly continue a run and need no room of
// their own.
void ReserveForFile(RowListBuilder& rows, uint64_t fileSize, size_t shortestRecord);

// The start of a bad record as a message quotes it: up to its line end.
wxString Quote(const char* text, size_t length);

} // namespace RecordDigits
