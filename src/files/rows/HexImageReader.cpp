#include "rows/HexImageReader.h"

#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Colon, byte count, offset and type: the part of a record that says how long
// the rest is.
constexpr size_t kHeaderLength = 9;
// A record is its header, two digits per data byte and two checksum digits.
constexpr size_t RecordLength(int count)
{
    return kHeaderLength + 2 * static_cast<size_t>(count) + 2;
}
constexpr size_t kShortestRecord = RecordLength(0);
// How much of a bad record a message quotes.
constexpr size_t kQuotedLength = 60;

enum RecordType {
    kData = 0,
    kEndOfFile = 1,
    kExtendedSegmentAddress = 2,
    kStartSegmentAddress = 3,
    kExtendedLinearAddress = 4,
    kStartLinearAddress = 5,
};

constexpr std::array<int8_t, 256> MakeDigitTable()
{
    std::array<int8_t, 256> table{};
    for (auto& value : table)
        value = -1;
    for (int digit = 0; digit < 10; ++digit)
        table['0' + digit] = static_cast<int8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        table['A' + digit] = static_cast<int8_t>(10 + digit);
        table['a' + digit] = static_cast<int8_t>(10 + digit);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDigitValue = MakeDigitTable();

// The byte written by two hexadecimal digits, or -1 when either is not one.
int DecodeByte(const char* digits)
{
    // The table's -1 for "no digit" is meant to stay negative.
    // NOLINTBEGIN(bugprone-signed-char-misuse)
    const int high = kDigitValue[static_cast<unsigned char>(digits[0])];
    const int low = kDigitValue[static_cast<unsigned char>(digits[1])];
    // NOLINTEND(bugprone-signed-char-misuse)
    return (high | low) < 0 ? -1 : (high << 4) | low;
}

// Each data byte takes two characters of the file, so half the file's size
// bounds the bytes. Reserving that much up front means the byte buffer never
// grows by copying itself; the part never used is address space the system
// does not back with memory. Rows mostly continue a run and need no room of
// their own.
void ReserveForFile(RowListBuilder& rows, uint64_t fileSize)
{
    const auto size = static_cast<size_t>(fileSize);
    rows.Reserve(rows.size() + size / kShortestRecord + 1, rows.ByteCount() + size / 2 + 1);
}

wxString Quote(const char* text, size_t length)
{
    length = std::min(length, kQuotedLength);
    const char* end =
        std::find_if(text, text + length, [](char c) { return c == '\r' || c == '\n'; });
    return "\"" + wxString::From8BitData(text, static_cast<size_t>(end - text)) + "\"";
}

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
    ReserveForFile(rows, stream.SizeHint());

    ChunkedReader reader(stream);
    bool anyByte = false;
    while (reader.Ensure(1)) {
        anyByte = true;
        const char* text = reader.Data();
        const char* colon = static_cast<const char*>(std::memchr(text, ':', reader.Available()));
        const char* stop = colon != nullptr ? colon : text + reader.Available();
        m_lineNumber += static_cast<unsigned long>(std::count(text, stop, '\n'));
        reader.Skip(static_cast<size_t>(stop - text));
        if (colon != nullptr && ReadRecord(reader) == Next::Stop)
            return m_result;
    }
    if (reader.HasReadError()) {
        m_result.status = ImageStatus::kOpenFailed;
        m_result.detail = wxString::Format("%s line %lu: read error", path, m_lineNumber);
    } else if (!anyByte) {
        m_result.status = ImageStatus::kFileEmpty;
    }
    return m_result;
}

HexImageReader::Next HexImageReader::ReadRecord(ChunkedReader& reader)
{
    if (!reader.Ensure(kHeaderLength))
        return CutShort(reader);
    const char* record = reader.Data();
    const int count = DecodeByte(record + 1);
    const int offsetHigh = DecodeByte(record + 3);
    const int offsetLow = DecodeByte(record + 5);
    const int type = DecodeByte(record + 7);
    if ((count | offsetHigh | offsetLow | type) < 0)
        return Fail(ImageStatus::kFormatError, record, kHeaderLength, "not a hexadecimal digit");

    const size_t length = RecordLength(count);
    if (!reader.Ensure(length))
        return CutShort(reader);
    record = reader.Data();

    uint8_t data[255];
    unsigned sum = static_cast<unsigned>(count + offsetHigh + offsetLow + type);
    for (int index = 0; index < count; ++index) {
        const int value = DecodeByte(record + kHeaderLength + 2 * index);
        if (value < 0)
            return Fail(ImageStatus::kFormatError, record, length, "not a hexadecimal digit");
        data[index] = static_cast<uint8_t>(value);
        sum += static_cast<unsigned>(value);
    }
    const int checksum = DecodeByte(record + length - 2);
    if (checksum < 0)
        return Fail(ImageStatus::kFormatError, record, length, "not a hexadecimal digit");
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
        const uint64_t start = m_base + offset;
        if (start + static_cast<uint64_t>(count) > m_addressLimit)
            return Fail(ImageStatus::kOverAddress, record, length,
                        wxString::Format("data at 0x%llX passes the address limit",
                                         static_cast<unsigned long long>(start)));
        m_rows->AddRow(static_cast<uint32_t>(start), data, static_cast<size_t>(count));
        return Next::Continue;
    }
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
                                       Quote(record, recordLength));
    return Next::Stop;
}

HexImageReader::Next HexImageReader::CutShort(const ChunkedReader& reader)
{
    if (reader.HasReadError())
        return Fail(ImageStatus::kOpenFailed, reader.Data(), reader.Available(), "read error");
    return Fail(ImageStatus::kFormatError, reader.Data(), reader.Available(),
                "record cut short by the end of the file");
}
