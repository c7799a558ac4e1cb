/*
 * Lays out bytes for the box: a data package, an option package and the fields of the job's info
 * record. Both packages share one frame, an 8-byte header with checksum and count followed by the
 * entries, and the header is filled last because neither number is known earlier.
 * ShapeOfDataPackage measures the rows that LayOutDataPackage writes. In the packages, the first
 * text that cannot be read ends the work with false and a line appended to the message.
 */
#include "DownloadPackages.h"

#include "Crc16.h"
#include "HexText.h"
#include "OptionValue.h"
#include "RowGrouping.h"

#include <map>

namespace {

constexpr uint32_t kCrcInitial = 0xFFFF;
constexpr uint8_t kKeyEnabled = 0x33; // the character 3
constexpr size_t kHeaderSize = 8;
constexpr size_t kOptionEntrySize = 5;
constexpr uint8_t kDefaultVoltage = 8;
constexpr uint8_t kDefaultChipBits = 8;

void AppendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The block's bytes with the texts that are not canonical read as hexadecimal.
bool BlockBytes(const DataBlock& block, std::array<uint8_t, kMaxBlockPayload>& bytes,
                wxString& message)
{
    // The whole array is copied first, so the kept texts override only their own positions and
    // nothing remains from an earlier block.
    bytes = block.values;
    for (const auto& [index, text] : block.keptBytes) {
        uint32_t value = 0;
        if (!ParseHexText(text, value)) {
            message +=
                wxString::Format("Invalid data \"%s\" in the block at %s.\n",
                                 wxString::FromUTF8(text.str()), wxString::FromUTF8(block.address));
            return false;
        }
        bytes[index] = static_cast<uint8_t>(value);
    }
    return true;
}

// A text read as hexadecimal, or as decimal when it is not: the record's
// addresses and specified values. Neither gives 0, as the box has always been
// told.
uint32_t HexOrDecimal(const wxString& text)
{
    uint32_t value = 0;
    // Hexadecimal has precedence, so "10" counts as 16. A decimal above UINT32_MAX gives 0 as
    // well.
    if (ParseHexText(std::string(text.Strip(wxString::both).ToUTF8()), value))
        return value;
    const std::optional<uint64_t> decimal = ReadDecimalText(text);
    return decimal && *decimal <= UINT32_MAX ? static_cast<uint32_t>(*decimal) : 0;
}

// A present number field must be decimal; an absent one takes its default.
bool DecimalField(const wxString& text, const char* field, uint64_t fallback, uint64_t limit,
                  uint64_t& value, wxString& message)
{
    // Only an empty text counts as absent; one of blanks goes on and is refused, since
    // ReadDecimalText trims it to nothing.
    if (text.empty()) {
        value = fallback;
        return true;
    }
    const std::optional<uint64_t> read = ReadDecimalText(text);
    if (!read || *read > limit) {
        message += wxString::Format("The %s \"%s\" is not a decimal number.\n", field, text);
        return false;
    }
    value = *read;
    return true;
}

} // namespace

// Overwrites four bytes that must already exist, lowest first: 0x12345678 is stored as 78 56 34
// 12.
void PutLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::optional<uint64_t> ReadDecimalText(const wxString& text)
{
    const wxString trimmed = wxString(text).Strip(wxString::both);
    // Nineteen digits come to 9999999999999999999 at most, below the uint64_t limit of
    // 18446744073709551615, so the loop cannot overflow. Leading zeros count toward the nineteen.
    if (trimmed.empty() || trimmed.length() > 19)
        return std::nullopt;
    uint64_t value = 0;
    for (const wxUniChar c : trimmed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.GetValue() - '0');
    }
    return value;
}

// Walks the rows through RowBlocks just as LayOutDataPackage does, so both see the same segments.
// Addresses and kept texts are not parsed here; a bad one shows up only when the package is laid
// out.
DataPackageShape ShapeOfDataPackage(const RowList& rows)
{
    DataPackageShape shape;
    RowBlocks blocks(rows);
    DataBlock block;
    while (blocks.Next(block)) {
        ++shape.segments;
        shape.dataBytes += block.length;
        shape.lastLength = block.length;
        shape.lastAddress = std::move(block.address);
    }
    return shape;
}

bool LayOutDataPackage(const RowList& rows, const DataPackageShape& shape,
                       std::vector<uint8_t>& package, wxString& message)
{
    package.clear();
    package.reserve(static_cast<size_t>(shape.PackageSize()));
    package.resize(kHeaderSize);
    uint32_t checksum = kCrcInitial;
    uint32_t count = 0;
    RowBlocks blocks(rows);
    DataBlock block;
    std::array<uint8_t, kMaxBlockPayload> bytes{};
    while (blocks.Next(block)) {
        uint32_t address = 0;
        if (!ParseHexText(block.address, address)) {
            message +=
                wxString::Format("Invalid address \"%s\".\n", wxString::FromUTF8(block.address));
            return false;
        }
        if (!BlockBytes(block, bytes, message))
            return false;
        // A segment is its length, its address and its bytes: 16 data bytes take 4 + 4 + 16 = 24
        // bytes, or 32 with the header.
        AppendLe32(package, static_cast<uint32_t>(block.length));
        AppendLe32(package, address);
        package.insert(package.end(), bytes.begin(), bytes.begin() + block.length);
        // The checksum runs on from segment to segment and covers the data bytes alone, not
        // lengths or addresses.
        UpdateCrc16ByTable(bytes.data(), block.length, checksum);
        ++count;
    }
    // The pointer is taken only now, as appending may move the buffer. Without any block the
    // header still holds the initial checksum, FF FF 00 00, and a count of zero.
    PutLe32(package.data(), checksum & 0xFFFF);
    PutLe32(package.data() + 4, count);
    return true;
}

bool LayOutOptionPackage(const std::vector<ShapeData>& rows, const DeviceDescription& description,
                         bool encrypt, std::vector<uint8_t>& package, wxString& message)
{
    // One entry per address: options sharing an address make one entry, the
    // last row's value standing, as the chip would hold it after Program.
    std::map<uint32_t, uint8_t> entries;
    for (const ShapeData& row : rows) {
        uint32_t address = 0;
        if (!ParseHexText(row.address, address)) {
            message +=
                wxString::Format("Invalid address \"%s\" of the option %s.\n",
                                 wxString::FromUTF8(row.address), wxString::FromUTF8(row.name));
            return false;
        }
        uint32_t value = 0;
        if (!ChosenOptionValue(row, description, value, message))
            return false;
        entries[address] = static_cast<uint8_t>(value & 0xFF);
    }
    if (encrypt) {
        // Protection is what the user asked for: the key bytes win over an
        // option at the same address.
        for (const DeviceSafeBit& key : description.safeKeyEnables) {
            uint32_t address = 0;
            if (!ParseHexText(std::string(key.address.ToUTF8()), address)) {
                message += wxString::Format("Invalid address \"%s\" of the key %s.\n", key.address,
                                            key.name);
                return false;
            }
            entries[address] = kKeyEnabled;
        }
    }
    package.clear();
    package.reserve(kHeaderSize + kOptionEntrySize * entries.size());
    package.resize(kHeaderSize);
    uint32_t checksum = kCrcInitial;
    // The map yields ascending addresses, so the order of rows with different addresses affects
    // neither the layout nor the checksum.
    for (const auto& [address, value] : entries) {
        AppendLe32(package, address);
        package.push_back(value);
        UpdateCrc16ByTable(&value, 1, checksum);
    }
    PutLe32(package.data(), checksum & 0xFFFF);
    PutLe32(package.data() + 4, static_cast<uint32_t>(entries.size()));
    return true;
}

bool FillInfoRecord(const ProgramConfigRecord& job, const DeviceDescription& description,
                    DownloadRecordBytes& record, wxString& message)
{
    using namespace DownloadLayout;
    const DeviceCore& core = description.core;
    uint64_t programTimes = 0;
    uint64_t voltage = 0;
    uint64_t chipBits = 0;
    // All three numbers are read before the record is touched, so a refused field leaves it as it
    // was. The chain stops at the first bad field, and only that one is reported.
    if (!DecimalField(wxString::FromUTF8(job.ProgramTimes), "ProgramTimes", 0, UINT32_MAX,
                      programTimes, message) ||
        !DecimalField(core.supplyVoltage, "device_vdd", kDefaultVoltage, 255, voltage, message) ||
        !DecimalField(core.chipBitWidth, "chip_bit", kDefaultChipBits, 255, chipBits, message))
        return false;

    // Zeroed first, or a short name would keep the tail of an earlier one; a name longer than
    // kDeviceTypeLength is cut.
    std::fill(record.begin() + kDeviceTypeOffset, record.begin() + kExternalPowerOffset, 0);
    const std::string type = core.deviceType.ToStdString();
    std::copy_n(type.begin(), std::min(type.size(), kDeviceTypeLength),
                record.begin() + kDeviceTypeOffset);
    record[kExternalPowerOffset] = job.UserExternalPower ? 1 : 0;
    record[kSelectionOffset] = static_cast<uint8_t>(
        (job.MemorySelectFlash ? 0x01 : 0) | (job.MemorySelectEEPROM ? 0x02 : 0) |
        (job.MemorySelectOptions ? 0x04 : 0) | (job.SpecifiedIncreaseEnable ? 0x08 : 0) |
        (job.SpecifiedAddrEnable ? 0x10 : 0));
    // The erase mode takes bits 3 to 5, and the mask keeps it clear of the flags above.
    // Programming, verify and blank check with an erase mode of 2 give 0x07 | 0x10 = 0x17.
    record[kOperationOffset] = static_cast<uint8_t>(
        (job.Programming ? 0x01 : 0) | (job.Verify ? 0x02 : 0) | (job.BlankCheck ? 0x04 : 0) |
        ((static_cast<uint32_t>(job.EraseType) & 0x07) << 3) | (job.ProgramTimesEnable ? 0x40 : 0) |
        (job.EncryptEnable ? 0x80 : 0));
    record[kOperationOffset + 1] = 0;
    PutLe32(&record[kProgramTimesOffset], static_cast<uint32_t>(programTimes));
    PutLe32(&record[kSpecifiedAddressOffset],
            HexOrDecimal(wxString::FromUTF8(job.SpecifiedAddress)));
    // The specified data may list several values; the box takes the first.
    const wxString data = wxString::FromUTF8(job.SpecifiedData).Strip(wxString::both);
    // The blanks had to be stripped before this: with a leading space BeforeFirst(' ') would be
    // empty and the value 0. Both "12 34" and "12,34" leave "12".
    PutLe32(&record[kSpecifiedDataOffset], HexOrDecimal(data.BeforeFirst(' ').BeforeFirst(',')));
    PutLe32(&record[kEepromStartOffset], HexOrDecimal(core.eepromAddress));
    PutLe32(&record[kFlashStartOffset], HexOrDecimal(core.flashAddress));
    // Two digits or more: tenths digit and units ("33" is 3.3 V); one digit:
    // whole volts ("5" is 5 V).
    const bool twoDigits = core.supplyVoltage.Strip(wxString::both).length() >= 2;
    // An absent voltage has no digits and goes the one-digit way: its default of 8 is stored as 8
    // units and 0 tenths, while "18" gives 1 unit and 8 tenths.
    record[kVoltageTenthsOffset] = static_cast<uint8_t>(twoDigits ? voltage % 10 : 0);
    record[kVoltageUnitsOffset] = static_cast<uint8_t>(twoDigits ? voltage / 10 : voltage);
    record[kChipBitOffset] = static_cast<uint8_t>(chipBits);
    record[kChipBitOffset + 1] = 0;
    return true;
}
