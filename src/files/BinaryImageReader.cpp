/*
 * Streams the file in blocks and passes the bytes one at a time to AppendByte, which cuts them
 * into lines by offset. The running offset sets the line addresses, bounds the loop and afterwards
 * helps choose the status. Lines read before a failure stay in the caller's vector, so the status
 * tells whether the image is complete.
 */
#include "BinaryImageReader.h"

#include "ImageFileStream.h"

#include <algorithm>

namespace {

// Adds one byte at `offset`, opening a new line at every 16th offset.
void AppendByte(std::vector<ShapeData>& lines, uint64_t offset, uint8_t value)
{
    // Each read starts at offset 0, so its first byte opens a line and never extends one the
    // caller already had.
    if (offset % BinaryImageReader::kBytesPerLine == 0) {
        ShapeData& line = lines.emplace_back();
        line.address = FormatAddressText(static_cast<uint32_t>(offset));
        line.bytes.reserve(BinaryImageReader::kBytesPerLine);
    }
    lines.back().bytes.push_back(ByteText::FromByte(value));
}

} // namespace

BinaryImageReader::BinaryImageReader(uint64_t addressLimit) : m_addressLimit(addressLimit) {}

ImageReadResult BinaryImageReader::Read(const wxString& path, std::vector<ShapeData>& lines) const
{
    ImageReadResult result;
    ImageFileStream stream(path);
    if (!stream.IsOpen()) {
        result.status = ImageStatus::kOpenFailed;
        result.detail = path + ": cannot be opened";
        return result;
    }
    const uint64_t readable = m_addressLimit + 1;
    // The extra line covers a short tail: 40 bytes need 40 / 16 + 1 = 3 lines.
    lines.reserve(lines.size() + std::min(stream.SizeHint(), readable) / kBytesPerLine + 1);

    const size_t firstNewLine = lines.size();
    std::vector<char> buffer(256 * 1024);
    uint64_t offset = 0;
    for (size_t read;
         offset < readable && (read = stream.Read(buffer.data(), buffer.size())) > 0;) {
        const size_t usable = static_cast<size_t>(std::min<uint64_t>(read, readable - offset));
        for (size_t index = 0; index < usable; ++index, ++offset)
            AppendByte(lines, offset, static_cast<uint8_t>(buffer[index]));
    }

    // With a limit of 20, offset ends at 21: the full line stays and the 5-byte one goes.
    if (offset > m_addressLimit) {
        // A byte at the limit ends the read; its line is not complete.
        if (lines.size() > firstNewLine && lines.back().bytes.size() < kBytesPerLine)
            lines.pop_back();
        result.status = ImageStatus::kOverAddress;
        result.detail = wxString::Format("%s byte %llu: passes the address limit", path,
                                         static_cast<unsigned long long>(m_addressLimit));
    } else if (stream.HasReadError()) {
        result.status = ImageStatus::kOpenFailed;
        result.detail = wxString::Format("%s byte %llu: read error", path,
                                         static_cast<unsigned long long>(offset));
    } else {
        result.status = offset == 0 ? ImageStatus::kFileEmpty : ImageStatus::kSuccess;
    }
    return result;
}
