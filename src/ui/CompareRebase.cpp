/*
 * Moves the bytes of one row list into the row layout of another in three passes: it finds where
 * each target row starts in a flat buffer, drops each byte into that buffer by address while
 * marking the place as filled, then builds new rows from buffer and marks. Nothing is changed in
 * place, so giving up halfway can simply return the input lines.
 */
#include "CompareRebase.h"

#include "HexText.h"

#include <vector>

namespace {

constexpr uint64_t kRowBytes = 16;

// False when a kept address text does not parse; a row without one always has a number.
bool RowAddress(const RowList& rows, size_t row, uint32_t& address)
{
    if (const std::string* kept = rows.KeptAddress(row))
        return ParseHexText(*kept, address);
    address = rows.Address(row);
    return true;
}

} // namespace

SharedRows RebaseOntoRows(const SharedRows& lines, const SharedRows& deviceRows)
{
    if (deviceRows.empty())
        return lines;
    const RowList& device = *deviceRows;
    uint32_t first = 0;
    if (!RowAddress(device, 0, first))
        return lines;

    // Where each device row's bytes begin in one buffer of all of them.
    std::vector<size_t> rowStart(device.size() + 1, 0);
    // Running sums: lengths 16, 16 and 8 give starts 0, 16, 32 and a total of 40.
    for (size_t row = 0; row < device.size(); ++row)
        rowStart[row + 1] = rowStart[row] + device.Length(row);
    std::vector<uint8_t> values(rowStart.back(), 0);
    std::vector<bool> placed(rowStart.back(), false);

    const RowList& file = *lines;
    for (size_t line = 0; line < file.size(); ++line) {
        uint32_t address = 0;
        if (!RowAddress(file, line, address))
            return lines;
        const uint8_t* bytes = file.Values(line);
        for (size_t j = 0; j < file.Length(line); ++j) {
            // Widened first, so a line running past 0xFFFFFFFF does not wrap round to low
            // addresses.
            const uint64_t byteAddress = uint64_t(address) + j;
            if (byteAddress < first)
                continue;
            const uint64_t offset = byteAddress - first;
            // With the first row at 0x1000, byte 0x1023 has offset 35: row 2, column 3. Later rows
            // count by position; their own addresses are not consulted.
            const uint64_t row = offset / kRowBytes;
            const uint64_t column = offset % kRowBytes;
            if (row >= device.size() || column >= device.Length(row))
                continue;
            const size_t at = rowStart[row] + column;
            // Where lines overlap, the later one wins.
            values[at] = bytes[j];
            placed[at] = true;
        }
    }

    RowListBuilder rebased;
    rebased.Reserve(device.size(), values.size());
    std::vector<ByteText> texts;
    for (size_t row = 0; row < device.size(); ++row) {
        const size_t length = device.Length(row);
        const uint8_t* rowValues = values.data() + rowStart[row];
        // A kept address text has to go through AddTextRow to survive, even when every cell is
        // filled.
        bool whole = device.KeptAddress(row) == nullptr;
        for (size_t i = 0; whole && i < length; ++i)
            whole = placed[rowStart[row] + i];
        if (whole) {
            rebased.AddRow(device.Address(row), rowValues, length);
            continue;
        }
        // Resets all cells, so no text from the previous row shows through a gap.
        texts.assign(length, ByteText());
        for (size_t i = 0; i < length; ++i) {
            if (placed[rowStart[row] + i])
                texts[i] = ByteText::FromByte(rowValues[i]);
        }
        rebased.AddTextRow(device.AddressText(row), texts.data(), texts.size());
    }
    return rebased.Build();
}
