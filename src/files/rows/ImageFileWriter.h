#pragma once

#include "rows/IntelHexWriter.h"
#include "rows/RowList.h"

#include <optional>
#include <string>
#include <vector>

// An image file written from rows (a read-back, the Data page's tables):
// Intel HEX, raw binary or Motorola S-record, chosen by a format name or else
// by the file's extension as the image formats' table knows it (binary for
// an extension of no format that is written).
enum class ImageFileFormat { IntelHex, Binary, SRecord };

// The format --format names ("hex", "ihex", "bin", "binary", "srec"); none
// for another word.
std::optional<ImageFileFormat> ImageFileFormatNamed(const std::string& name);
ImageFileFormat ImageFileFormatForPath(const std::string& path);

// The rows as runs of contiguous bytes, in row order; a row that starts where
// the previous one ended continues its run.
std::vector<MemorySegment> SegmentsOfRows(const RowList& rows);

// Writes the segments in the format, through a temporary file and a rename so
// that a failed write leaves an existing file whole. A binary file starts at
// the first segment's address; gaps between segments are filled with 0xFF,
// the value of erased memory. False, with the reason in `error`.
bool WriteImageFile(const std::string& path, ImageFileFormat format,
                    const std::vector<MemorySegment>& segments, std::string& error);
