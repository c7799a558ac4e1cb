#include "rows/BinaryImageReader.h"

#include "rows/ImageFileStream.h"

#include <algorithm>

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
    rows.Reserve(rows.size() + expected / kBytesPerLine + 1, rows.ByteCount() + expected + 1);

    // The file is read straight into the row list's buffer, then cut into
    // rows: no byte is copied on the way.
    constexpr size_t kPiece = 1024 * 1024;
    const size_t firstNewRow = rows.size();
    uint64_t offset = 0;
    while (offset < readable) {
        // Within the size the file had when opened, ask for no more than the
        // reserved room holds (plus one byte to see the end), so the buffer
        // never moves.
        const uint64_t hinted = offset <= expected ? expected - offset + 1 : kPiece;
        const auto wanted =
            static_cast<size_t>(std::min({uint64_t{kPiece}, readable - offset, hinted}));
        uint8_t* piece = rows.AppendRawBytes(wanted);
        const size_t read = stream.Read(reinterpret_cast<char*>(piece), wanted);
        rows.TrimRawBytes(wanted - read);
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
