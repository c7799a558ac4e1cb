#include "rows/BinaryImageReader.h"

#include "rows/ImageFileStream.h"

#include <algorithm>
#include <vector>

BinaryImageReader::BinaryImageReader(uint64_t addressLimit) : m_addressLimit(addressLimit) {}

ImageReadResult BinaryImageReader::Read(const wxString& path, RowListBuilder& rows) const
{
    ImageReadResult result;
    ImageFileStream stream(path);
    if (!stream.IsOpen()) {
        result.status = ImageStatus::kOpenFailed;
        result.detail = path + ": cannot be opened";
        return result;
    }
    const uint64_t readable = m_addressLimit + 1;
    const auto expected = static_cast<size_t>(std::min(stream.SizeHint(), readable));
    rows.Reserve(rows.size() + expected / kBytesPerLine + 2, rows.ByteCount() + expected);

    // Read piece by piece into the reserved buffer: its bytes are written
    // once, by the copy, never cleared first. A piece small enough to stay
    // in the cache costs less than the clearing would.
    constexpr size_t kPiece = 64 * 1024;
    std::vector<char> piece(kPiece);
    const size_t firstNewRow = rows.size();
    uint64_t offset = 0;
    while (offset < readable) {
        const auto wanted = static_cast<size_t>(std::min(uint64_t{kPiece}, readable - offset));
        const size_t read = stream.Read(piece.data(), wanted);
        rows.AppendRawBytes(reinterpret_cast<const uint8_t*>(piece.data()), read);
        offset += read;
        if (read < wanted)
            break;
    }
    rows.AddRowsOverRawBytes(0, kBytesPerLine);

    if (offset > m_addressLimit) {
        // A byte at the limit ends the read; its row is not complete.
        if (rows.size() > firstNewRow && rows.LastRowLength() < kBytesPerLine)
            rows.DropLastRow();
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
