#pragma once

#include "ImageStatus.h"
#include "ShapeData.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Reads a raw binary image into lines of 16 bytes whose addresses are offsets
// from the start of the file; the last line may be shorter.
class BinaryImageReader {
public:
    static constexpr size_t kBytesPerLine = 16;

    // `addressLimit`: the last offset that may hold a byte.
    explicit BinaryImageReader(uint64_t addressLimit = kImageAddressLimit);

    // Appends the image's lines to `lines`. Past the limit the read stops and
    // the unfinished line is dropped.
    ImageReadResult Read(const wxString& path, std::vector<ShapeData>& lines) const;

private:
    const uint64_t m_addressLimit;
};
