#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A run of bytes at an address, as a read-back or a table gives it.
struct MemorySegment {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

// The Intel HEX text of the segments, in the shape binutils writes it, so
// that the file reads back through objcopy unchanged: data records of up to
// 16 bytes that never cross a 64 KiB boundary, an extended linear address
// record (type 04) wherever the upper 16 address bits change from those in
// force (0 at the start), CR LF line ends, and the end-of-file record.
std::string IntelHexText(const std::vector<MemorySegment>& segments);
