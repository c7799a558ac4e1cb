#pragma once

#include "rows/ImageStatus.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>

// Reads a raw binary image into lines of 16 bytes whose addresses are offsets
// from the start of the file; the last line may be shorter.
class BinaryImageReader {
public:
    static constexpr size_t kBytesPerLine = 16;

    // `addressLimit`: the last offset that may hold a byte.
    explicit BinaryImageReader(uint64_t addressLimit = kImageAddressLimit);

    // Appends the image's rows to `rows`. Past the limit the read stops and
    // the unfinished row is dropped.
    ImageReadResult Read(const wxString& path, RowListBuilder& rows) const;

private:
    const uint64_t m_addressLimit;
};
