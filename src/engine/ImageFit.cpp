/*
 * Holds an image's rows against one memory area and reports the lowest address outside it.
 * FindImageMisfit reads the area from the two texts, and FirstAddressOutside scans the rows. Ends
 * are computed in 64 bits, so a row or area that reaches 0xFFFFFFFF does not wrap to 0.
 */
#include "ImageFit.h"

#include "HexText.h"
#include "RowGrouping.h"

#include <algorithm>

namespace {

// The area a description gives as an address and a size text, if both read.
bool DescribedArea(const wxString& addressText, const wxString& sizeText, uint64_t& begin,
                   uint64_t& size)
{
    uint32_t address = 0;
    unsigned long long bytes = 0;
    // A size of 0 counts as no area; otherwise the last address would come out before the first.
    if (!ParseHexText(std::string(addressText.ToUTF8()), address) ||
        !sizeText.ToULongLong(&bytes) || bytes == 0)
        return false;
    begin = address;
    size = bytes;
    return true;
}

// The first address of `rows` outside [begin, begin + size), if any.
std::optional<uint32_t> FirstAddressOutside(const RowList& rows, uint64_t begin, uint64_t size)
{
    const uint64_t end = begin + size;
    std::optional<uint32_t> first;
    for (size_t row = 0; row < rows.size(); ++row) {
        uint32_t address = 0;
        if (rows.Length(row) == 0 || !RowAddressValue(rows, row, address))
            continue; // the area's own transfer names such a row
        const uint64_t rowEnd = uint64_t(address) + rows.Length(row);
        // With the area 0x8000 to 0x9FFF, 16 bytes at 0x9FF8 give 0xA000, the first address past
        // the end, while a row at 0xB000 or 0x7FF0 gives its own address.
        std::optional<uint32_t> outside;
        if (address < begin)
            outside = address;
        else if (rowEnd > end)
            outside = static_cast<uint32_t>(std::max<uint64_t>(address, end));
        // Rows may come in any order, so the scan keeps the minimum instead of stopping at the
        // first hit.
        if (outside && (!first || *outside < *first))
            first = outside;
    }
    return first;
}

} // namespace

std::optional<ImageMisfit> FindImageMisfit(const RowList& rows, const wxString& addressText,
                                           const wxString& sizeText)
{
    uint64_t begin = 0;
    uint64_t size = 0;
    if (!DescribedArea(addressText, sizeText, begin, size))
        return std::nullopt;
    const std::optional<uint32_t> outside = FirstAddressOutside(rows, begin, size);
    if (!outside)
        return std::nullopt;
    ImageMisfit misfit;
    misfit.outside = *outside;
    misfit.first = static_cast<uint32_t>(begin);
    misfit.last = static_cast<uint32_t>(std::min<uint64_t>(begin + size - 1, UINT32_MAX));
    return misfit;
}
