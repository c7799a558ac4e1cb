#pragma once

#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>
#include <optional>

// Where an image reaches outside a chip's area. Program refuses such an image
// before its first block, and a load warns of it at once, so both hold the
// image against the area the same way.
struct ImageMisfit {
    // The lowest address of the image outside the area.
    uint32_t outside = 0;
    // The area, first and last address.
    uint32_t first = 0;
    uint32_t last = 0;
};

// The misfit of `rows` against the area a description gives as an address
// text (hexadecimal) and a size text (decimal bytes); none when the rows fit
// or the description gives no usable area, which leaves nothing to hold the
// image against.
std::optional<ImageMisfit> FindImageMisfit(const RowList& rows, const wxString& addressText,
                                           const wxString& sizeText);
