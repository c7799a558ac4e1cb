#pragma once

#include "rows/IntelHexWriter.h"

#include <cstddef>
#include <string>
#include <vector>

// The Motorola S-record text of the segments in the shape binutils writes it
// with 32-bit addresses throughout, so that the file reads back through
// objcopy and srec_cat unchanged: an S0 header holding `headerName` (its
// first 40 characters, as objcopy puts the output file's name there), S3
// data records of up to `recordBytes` bytes each (a segment starts a record
// of its own), an S7 record with the first segment's address as the start
// address, and CR LF line ends.
std::string SRecordText(const std::vector<MemorySegment>& segments, const std::string& headerName,
                        size_t recordBytes = 16);
