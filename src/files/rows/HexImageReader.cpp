/*
 * Streams the file through a ChunkedReader and handles one record at a time. Read looks for the
 * next colon and counts the newlines it passes; ReadRecord decodes and verifies the record there,
 * and ApplyRecord adds a row or changes the base address for the data records that follow. Path,
 * rows, base, line number and result are members shared by these steps and set anew by each Read.
 * The first failure fills the result through Fail and ends the read.
 */
#include "rows/HexImageReader.h"

#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"
#include "rows/RecordDigits.h"

#include <algorithm>
#include <cstring>

namespace {

// Colon, byte count, offset and type: the part of a record that says how long
// the rest is.
constexpr size_t kHeaderLength = 9;
// A record is its header, two digits per data byte and two checksum digits.
constexpr size_t RecordLength(int count)
{
    // A count of 16 gives 9 + 32 + 2 = 43 characters. The largest count, 255, gives 521, well
    // within the reader's default chunk, so Ensure can always be asked for a whole record.
    return kHeaderLength + 2 * static_cast<size_t>(count) + 2;
}
constexpr size_t kShortestRecord = RecordLength(0);

enum RecordType {
    kData = 0,
    kEndOfFile = 1,
    kExtendedSegmentAddress = 2,
    kStartSegmentAddress = 3,
    kExtendedLinearAddress = 4,
    kStartLinearAddress = 5,
};

} // namespace

HexImageReader::HexImageReader(uint64_t addressLimit) : m_addressLimit(addressLimit) {}

ImageReadResult HexImageReader::Read(const wxString& path, RowListBuilder& rows)
{
    m_path = path;
    m_rows = &rows;
    m_result = ImageReadResult();
    m_base = 0;
    m_lineNumber = 1;

    ImageFileStream stream(path);
    if (!stream.IsOpen()) {
        m_result.status = ImageStatus::kOpenFailed;
        m_result.detail = path + ": cannot be opened";
        return m_result;
    }
    RecordDigits::ReserveForFile(rows, stream.SizeHint(), kShortestRecord);

    ChunkedReader reader(stream);
    bool anyByte = false;
    // Anything between records is skipped, not only line ends. Without a colon in the window, all
    // of it is dropped and the next Ensure brings in more, so text of any length passes without
    // growing the buffer.
    while (reader.Ensure(1)) {
        anyByte = true;
        const char* text = reader.Data();
        const char* colon = static_cast<const char*>(std::memchr(text, ':', reader.Available()));
        const char* stop = colon != nullptr ? colon : text + reader.Available();
        // Counting only up to the colon is enough: a record that is accepted consists of
        // hexadecimal digits and holds no newline.
        m_lineNumber += static_cast<unsigned long>(std::count(text, stop, '\n'));
        reader.Skip(static_cast<size_t>(stop - text));
        if (colon != nullptr && ReadRecord(reader) == Next::Stop)
            return m_result;
    }
    if (reader.HasReadError()) {
        m_result.status = ImageStatus::kOpenFailed;
        m_result.detail = wxString::Format("%s line %lu: read error", path, m_lineNumber);
    } else if (!anyByte) {
        // Only a file without a single byte counts as empty. One that has bytes but no end-of-file
        // record keeps the status of a fresh ImageReadResult.
        m_result.status = ImageStatus::kFileEmpty;
    }
    return m_result;
}

HexImageReader::Next HexImageReader::ReadRecord(ChunkedReader& reader)
{
    if (!reader.Ensure(kHeaderLength))
        return CutShort(reader);
    const char* record = reader.Data();
    const int count = RecordDigits::DecodeByte(record + 1);
    const int offsetHigh = RecordDigits::DecodeByte(record + 3);
    const int offsetLow = RecordDigits::DecodeByte(record + 5);
    const int type = RecordDigits::DecodeByte(record + 7);
    // A failed decode is negative, and the sign bit survives the OR, so one test covers all four
    // values. It must come before the count is used as a length.
    if ((count | offsetHigh | offsetLow | type) < 0)
        return Fail(ImageStatus::kFormatError, record, kHeaderLength, "not a hexadecimal digit");

    const size_t length = RecordLength(count);
    if (!reader.Ensure(length))
        return CutShort(reader);
    // Ensure may have moved the bytes to the front of the buffer, so the earlier pointer can no
    // longer be used.
    record = reader.Data();

    // The count is one decoded byte, so it cannot exceed this size.
    uint8_t data[255];
    unsigned sum = static_cast<unsigned>(count + offsetHigh + offsetLow + type);
    if (!RecordDigits::DecodeBytes(record + kHeaderLength, static_cast<size_t>(count), data, sum))
        return Fail(ImageStatus::kFormatError, record, length, "not a hexadecimal digit");
    const int checksum = RecordDigits::DecodeByte(record + length - 2);
    if (checksum < 0)
        return Fail(ImageStatus::kFormatError, record, length, "not a hexadecimal digit");
    // The checksum brings the sum of all bytes to 0 modulo 256. For ":00000001FF" the sum is 1 and
    // FF is expected; the outer mask turns 0x100 into 0 when the sum's low byte is already 0.
    const unsigned expected = (0x100 - (sum & 0xFF)) & 0xFF;
    if (static_cast<unsigned>(checksum) != expected)
        return Fail(ImageStatus::kFormatError, record, length,
                    wxString::Format("checksum %02X, expected %02X", checksum, expected));

    const unsigned offset = static_cast<unsigned>(offsetHigh << 8 | offsetLow);
    const Next next = ApplyRecord(record, type, offset, data, count);
    // The next record may follow the checksum directly: nothing separates
    // records but what the writer chose to put there.
    reader.Skip(length);
    return next;
}

HexImageReader::Next HexImageReader::ApplyRecord(const char* record, int type, unsigned offset,
                                                 const uint8_t* data, int count)
{
    const size_t length = RecordLength(count);
    switch (type) {
    case kData: {
        // A record without bytes puts nothing anywhere; as a line of its own
        // it would only cost memory (a file of them is millions of lines).
        if (count == 0)
            return Next::Continue;
        // Added in 64 bits, so a high base plus an offset cannot wrap round to a low address and
        // slip under the limit.
        const uint64_t start = m_base + offset;
        if (start + static_cast<uint64_t>(count) > m_addressLimit)
            return Fail(ImageStatus::kOverAddress, record, length,
                        wxString::Format("data at 0x%llX passes the address limit",
                                         static_cast<unsigned long long>(start)));
        m_rows->AddRow(static_cast<uint32_t>(start), data, static_cast<size_t>(count));
        return Next::Continue;
    }
    // Success is only provisional: a bad record further on replaces it.
    case kEndOfFile:
        // Records after it are still read: some tools append to finished files.
        m_result.status = ImageStatus::kSuccess;
        return Next::Continue;
    case kExtendedSegmentAddress:
    case kExtendedLinearAddress: {
        if (count < 2)
            return Fail(ImageStatus::kFormatError, record, length,
                        "address record without its address");
        const uint64_t value = static_cast<uint64_t>(data[0]) << 8 | data[1];
        // A segment value counts in units of 16 bytes, a linear one gives the upper 16 bits:
        // 0x1000 becomes 0x10000 in the first case and 0x10000000 in the second. The base replaces
        // the previous one and holds until the next address record.
        m_base = type == kExtendedSegmentAddress ? value << 4 : value << 16;
        return Next::Continue;
    }
    case kStartSegmentAddress:
    case kStartLinearAddress:
        // Where a processor starts running: no data, nothing to place.
        return Next::Continue;
    default:
        return Fail(ImageStatus::kFormatError, record, length,
                    wxString::Format("unsupported record type %02X", type));
    }
}

HexImageReader::Next HexImageReader::Fail(const char* status, const char* record,
                                          size_t recordLength, const wxString& why)
{
    m_result.status = status;
    m_result.detail = wxString::Format("%s line %lu: %s: %s", m_path, m_lineNumber, why,
                                       RecordDigits::Quote(record, recordLength));
    return Next::Stop;
}

// Ensure returns false both at the end of the file and on a read error; the stream's error flag
// tells which. Just the characters that did arrive are quoted.
HexImageReader::Next HexImageReader::CutShort(const ChunkedReader& reader)
{
    if (reader.HasReadError())
        return Fail(ImageStatus::kOpenFailed, reader.Data(), reader.Available(), "read error");
    return Fail(ImageStatus::kFormatError, reader.Data(), reader.Available(),
                "record cut short by the end of the file");
}
