#include "rows/SRecordImageReader.h"

#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"
#include "rows/RecordDigits.h"

#include <algorithm>
#include <cstring>

namespace {

// "S", the type digit and the byte count: the part of a record that says how
// long the rest is.
constexpr size_t kHeaderLength = 4;
// The count covers the address, the data and the checksum, two digits each.
constexpr size_t RecordLength(int count)
{
    return kHeaderLength + 2 * static_cast<size_t>(count);
}
// A record with a two-byte address and no data.
constexpr size_t kShortestRecord = RecordLength(3);

// Bytes of the address field by type digit; 0 for a type that does not exist
// (S4 is reserved, anything else is no record).
size_t AddressBytes(char type)
{
    switch (type) {
    case '0':
    case '1':
    case '5':
    case '9':
        return 2;
    case '2':
    case '6':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return 0;
    }
}

wxString HeaderText(const uint8_t* data, size_t count)
{
    // Writers pad the header with NULs or spaces; neither is part of it.
    while (count > 0 && (data[count - 1] == 0 || data[count - 1] == ' '))
        --count;
    return wxString::From8BitData(reinterpret_cast<const char*>(data), count);
}

} // namespace

SRecordImageReader::SRecordImageReader(uint64_t addressLimit) : m_addressLimit(addressLimit) {}

ImageReadResult SRecordImageReader::Read(const wxString& path, RowListBuilder& rows)
{
    m_path = path;
    m_rows = &rows;
    m_result = ImageReadResult();
    m_lineNumber = 1;
    m_dataRecords = 0;
    m_counted = false;

    ImageFileStream stream(path);
    if (!stream.IsOpen()) {
        m_result.status = ImageStatus::kOpenFailed;
        m_result.detail = path + ": cannot be opened";
        return m_result;
    }
    RecordDigits::ReserveForFile(rows, stream.SizeHint(), kShortestRecord);

    ChunkedReader reader(stream);
    bool anyByte = false;
    while (reader.Ensure(1)) {
        anyByte = true;
        const char* text = reader.Data();
        const char* start = static_cast<const char*>(std::memchr(text, 'S', reader.Available()));
        const char* stop = start != nullptr ? start : text + reader.Available();
        m_lineNumber += static_cast<unsigned long>(std::count(text, stop, '\n'));
        reader.Skip(static_cast<size_t>(stop - text));
        if (start != nullptr && ReadRecord(reader) == Next::Stop)
            return m_result;
    }
    if (reader.HasReadError()) {
        m_result.status = ImageStatus::kOpenFailed;
        m_result.detail = wxString::Format("%s line %lu: read error", path, m_lineNumber);
    } else if (!anyByte) {
        m_result.status = ImageStatus::kFileEmpty;
    } else if (m_result.status == nullptr && m_counted) {
        m_result.status = ImageStatus::kSuccess;
    }
    return m_result;
}

SRecordImageReader::Next SRecordImageReader::ReadRecord(ChunkedReader& reader)
{
    if (!reader.Ensure(kHeaderLength))
        return CutShort(reader);
    const char* record = reader.Data();
    const char type = record[1];
    const size_t addressBytes = AddressBytes(type);
    if (addressBytes == 0)
        return Fail(ImageStatus::kFormatError, record, kHeaderLength,
                    type == '4' ? wxString("unsupported record type S4")
                                : wxString("not a record type"));
    const int count = RecordDigits::DecodeByte(record + 2);
    if (count < 0)
        return Fail(ImageStatus::kFormatError, record, kHeaderLength, "not a hexadecimal digit");
    const size_t length = RecordLength(count);
    if (static_cast<size_t>(count) < addressBytes + 1)
        return Fail(ImageStatus::kFormatError, record, kHeaderLength,
                    "byte count too small for the address and the checksum");

    if (!reader.Ensure(length))
        return CutShort(reader);
    record = reader.Data();

    // Address, data and checksum as bytes; the checksum makes the sum of all
    // of them and the count 0xFF.
    uint8_t bytes[255];
    unsigned sum = static_cast<unsigned>(count);
    if (!RecordDigits::DecodeBytes(record + kHeaderLength, static_cast<size_t>(count), bytes, sum))
        return Fail(ImageStatus::kFormatError, record, length, "not a hexadecimal digit");
    if ((sum & 0xFF) != 0xFF) {
        const unsigned checksum = bytes[count - 1];
        const unsigned expected = 0xFF - ((sum - checksum) & 0xFF);
        return Fail(ImageStatus::kFormatError, record, length,
                    wxString::Format("checksum %02X, expected %02X", checksum, expected));
    }

    uint32_t address = 0;
    for (size_t index = 0; index < addressBytes; ++index)
        address = address << 8 | bytes[index];
    const size_t dataCount = static_cast<size_t>(count) - addressBytes - 1;
    const Next next = ApplyRecord(record, length, type, address, bytes + addressBytes, dataCount);
    // As in Intel HEX, nothing has to separate one record from the next.
    reader.Skip(length);
    return next;
}

SRecordImageReader::Next SRecordImageReader::ApplyRecord(const char* record, size_t length,
                                                         char type, uint32_t address,
                                                         const uint8_t* data, size_t count)
{
    switch (type) {
    case '0':
        m_result.comment = HeaderText(data, count);
        return Next::Continue;
    case '1':
    case '2':
    case '3': {
        ++m_dataRecords;
        m_counted = false;
        // A record without bytes puts nothing anywhere (see the Intel HEX
        // reader), though it counts as a record for S5 and S6.
        if (count == 0)
            return Next::Continue;
        if (uint64_t{address} + count > m_addressLimit)
            return Fail(ImageStatus::kOverAddress, record, length,
                        wxString::Format("data at 0x%lX passes the address limit",
                                         static_cast<unsigned long>(address)));
        m_rows->AddRow(address, data, count);
        return Next::Continue;
    }
    case '5':
    case '6': {
        // The count field is as wide as the record's address: only the low
        // bits of a larger count fit.
        const unsigned long mask = type == '5' ? 0xFFFFUL : 0xFFFFFFUL;
        if ((m_dataRecords & mask) != address)
            return Fail(ImageStatus::kFormatError, record, length,
                        wxString::Format("record count %lu, but %lu data records before it",
                                         static_cast<unsigned long>(address), m_dataRecords));
        m_counted = true;
        return Next::Continue;
    }
    default:
        // S7, S8, S9: where a processor starts running, and the image's end.
        // Records after it are still read, as after an Intel HEX end record.
        m_result.status = ImageStatus::kSuccess;
        return Next::Continue;
    }
}

SRecordImageReader::Next SRecordImageReader::Fail(const char* status, const char* record,
                                                  size_t recordLength, const wxString& why)
{
    m_result.status = status;
    m_result.detail = wxString::Format("%s line %lu: %s: %s", m_path, m_lineNumber, why,
                                       RecordDigits::Quote(record, recordLength));
    return Next::Stop;
}

SRecordImageReader::Next SRecordImageReader::CutShort(const ChunkedReader& reader)
{
    if (reader.HasReadError())
        return Fail(ImageStatus::kOpenFailed, reader.Data(), reader.Available(), "read error");
    return Fail(ImageStatus::kFormatError, reader.Data(), reader.Available(),
                "record cut short by the end of the file");
}
