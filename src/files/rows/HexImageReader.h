#pragma once

#include "rows/ImageStatus.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>

class ChunkedReader;

// Reads an Intel HEX image: every data record becomes exactly one line whose
// address is absolute. The file is streamed; only the rows are kept.
class HexImageReader {
public:
    // `addressLimit`: no byte may lie past it.
    explicit HexImageReader(uint64_t addressLimit = kImageAddressLimit);

    // Appends the image's rows to `rows`. A stop keeps the rows before it.
    ImageReadResult Read(const wxString& path, RowListBuilder& rows);

private:
    enum class Next { Continue, Stop };

    Next ReadRecord(ChunkedReader& reader);
    Next ApplyRecord(const char* record, int type, unsigned offset, const uint8_t* data, int count);
    Next CutShort(const ChunkedReader& reader);
    Next Fail(const char* status, const char* record, size_t recordLength, const wxString& why);

    const uint64_t m_addressLimit;
    // State of the current read.
    wxString m_path;
    RowListBuilder* m_rows = nullptr;
    ImageReadResult m_result;
    uint64_t m_base = 0;
    unsigned long m_lineNumber = 1;
};
