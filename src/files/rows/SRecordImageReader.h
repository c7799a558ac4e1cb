#pragma once

#include "rows/ImageStatus.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>

class ChunkedReader;

// Reads a Motorola S-record image: every data record (S1, S2, S3) becomes
// exactly one line at its absolute address, as Intel HEX records do. The
// header (S0) is kept as the image's comment, a count record (S5, S6) must
// match the data records before it, and a start record (S7, S8, S9) ends the
// image. A file whose last record is a matching count record is complete too:
// that is how srec_cat ends an image without a start address. The file is
// streamed; only the rows are kept.
class SRecordImageReader {
public:
    // `addressLimit`: no byte may lie past it.
    explicit SRecordImageReader(uint64_t addressLimit = kImageAddressLimit);

    // Appends the image's rows to `rows`. A stop keeps the rows before it.
    ImageReadResult Read(const wxString& path, RowListBuilder& rows);

private:
    enum class Next { Continue, Stop };

    Next ReadRecord(ChunkedReader& reader);
    Next ApplyRecord(const char* record, size_t length, char type, uint32_t address,
                     const uint8_t* data, size_t count);
    Next CutShort(const ChunkedReader& reader);
    Next Fail(const char* status, const char* record, size_t recordLength, const wxString& why);

    const uint64_t m_addressLimit;
    // State of the current read.
    wxString m_path;
    RowListBuilder* m_rows = nullptr;
    ImageReadResult m_result;
    unsigned long m_lineNumber = 1;
    unsigned long m_dataRecords = 0;
    // A count record matched and no data record came after it.
    bool m_counted = false;
};
