#pragma once

#include "DownloadRecord.h"
#include "catalogue/DeviceRecords.h"
#include "jobs/ProgramConfigRecord.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

// The packages a download hands to the box, built straight from the job's
// shared rows into one buffer of the exact size: the rows are read block by
// block and never copied. Failures append their reason to `message`.

// What the rows make as a data package before it is laid out: its segments
// (one per block of at most 64 bytes) and the last one, which the range test
// holds against the chip.
struct DataPackageShape {
    size_t segments = 0;
    uint64_t dataBytes = 0;
    std::string lastAddress;
    size_t lastLength = 0;

    uint64_t PackageSize() const { return 8 + 8 * uint64_t(segments) + dataBytes; }
};
DataPackageShape ShapeOfDataPackage(const RowList& rows);

// Lays out the data package: CRC-16 over all data bytes, segment count, then
// per segment its byte count, address and bytes. False on an address or byte
// text that is not hexadecimal: no segment is ever sent to address 0 instead.
bool LayOutDataPackage(const RowList& rows, const DataPackageShape& shape,
                       std::vector<uint8_t>& package, wxString& message);

// The option package: one entry per option address in ascending order, each
// value chosen as Program chooses it; with `encrypt` every key-enable address
// holds 0x33. The checksum runs over the values in the order laid out.
bool LayOutOptionPackage(const std::vector<ShapeData>& rows, const DeviceDescription& description,
                         bool encrypt, std::vector<uint8_t>& package, wxString& message);

// The information record from the job and the description; the package sizes
// are left as they are in `record`. False, naming the field, when a present
// number text is not decimal.
bool FillInfoRecord(const ProgramConfigRecord& job, const DeviceDescription& description,
                    DownloadRecordBytes& record, wxString& message);

// A whole text of decimal digits ("010" is ten); nothing else reads as one.
std::optional<uint64_t> ReadDecimalText(const wxString& text);
