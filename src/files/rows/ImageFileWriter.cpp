/*
 * Gathers rows into segments of adjoining bytes, picks a file format by name or path, and writes
 * the segments out. The whole output is built in memory, written to a temporary file beside the
 * target and then renamed, so a failed write does not leave a half-written target.
 */
#include "rows/ImageFileWriter.h"

#include "rows/ImageFormats.h"
#include "rows/SRecordWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The lowest address becomes file offset 0, and gaps are filled with 0xFF. Four bytes at 0x100 and
// two at 0x108 give ten bytes, of which offsets 4 to 7 are filler. The segments need no order;
// where they overlap, the later one wins.
std::string BinaryText(const std::vector<MemorySegment>& segments)
{
    if (segments.empty())
        return {};
    uint64_t first = segments.front().address;
    uint64_t end = first;
    for (const MemorySegment& segment : segments) {
        first = std::min<uint64_t>(first, segment.address);
        end = std::max<uint64_t>(end, uint64_t(segment.address) + segment.bytes.size());
    }
    std::string bytes(static_cast<size_t>(end - first), '\xFF');
    for (const MemorySegment& segment : segments)
        std::copy(segment.bytes.begin(), segment.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(segment.address - first));
    return bytes;
}

} // namespace

std::optional<ImageFileFormat> ImageFileFormatNamed(const std::string& name)
{
    const std::string word = Lower(name);
    if (word == "hex" || word == "ihex")
        return ImageFileFormat::IntelHex;
    if (word == "bin" || word == "binary")
        return ImageFileFormat::Binary;
    if (word == "srec")
        return ImageFileFormat::SRecord;
    return std::nullopt;
}

ImageFileFormat ImageFileFormatForPath(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "out.d/image" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ImageFileFormat::Binary;
    const ImageFormat* format = ImageFormatForExtension(wxString::FromUTF8(path.substr(dot + 1)));
    return format != nullptr && format->writer ? *format->writer : ImageFileFormat::Binary;
}

std::vector<MemorySegment> SegmentsOfRows(const RowList& rows)
{
    std::vector<MemorySegment> segments;
    for (size_t row = 0; row < rows.size(); ++row) {
        const size_t length = rows.Length(row);
        if (length == 0)
            continue;
        const uint32_t address = rows.Address(row);
        // A row is joined only to the segment before it, so rows out of address order start new
        // segments. The sum is 64 bits wide: a segment ending at 0x100000000 must not appear to
        // adjoin a row at address 0.
        if (segments.empty() ||
            uint64_t(segments.back().address) + segments.back().bytes.size() != address)
            segments.push_back({address, {}});
        const uint8_t* values = rows.Values(row);
        segments.back().bytes.insert(segments.back().bytes.end(), values, values + length);
    }
    return segments;
}

bool WriteImageFile(const std::string& path, ImageFileFormat format,
                    const std::vector<MemorySegment>& segments, std::string& error)
{
    const std::string text = format == ImageFileFormat::IntelHex  ? IntelHexText(segments)
                             : format == ImageFileFormat::SRecord ? SRecordText(segments, path)
                                                                  : BinaryText(segments);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // A failed open or write shows up here as well, since the stream keeps its error state.
        // The enclosing block closes the file before the rename.
        if (!out.flush()) {
            error = "cannot write \"" + path + "\"";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write \"" + path + "\"";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
