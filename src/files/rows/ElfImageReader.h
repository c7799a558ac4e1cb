#pragma once

#include "rows/ImageStatus.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>

// Reads an ELF executable (32 or 64 bit, either byte order) as a linker left
// it for a chip: the bytes of every allocated section that has contents in
// the file, each at its load address, which is where the segment holding it
// is loaded (its physical address) plus the section's place in the segment.
// Data that a start-up routine copies from Flash to RAM thus lands in Flash,
// where it is programmed. Headers are no section and never image data; a
// file without a section table gives its loadable segments' bytes instead,
// less the headers a segment may hold.
// Lines of 16 bytes are cut from each section's start, sections in address
// order.
class ElfImageReader {
public:
    static constexpr size_t kBytesPerLine = 16;

    // `addressLimit`: no byte may lie past it.
    explicit ElfImageReader(uint64_t addressLimit = kImageAddressLimit);

    // Appends the image's rows to `rows`. A file that is no ELF, or one
    // without any loadable contents, is refused with "FORMAT_ERROR" and
    // nothing is appended.
    ImageReadResult Read(const wxString& path, RowListBuilder& rows) const;

private:
    const uint64_t m_addressLimit;
};
