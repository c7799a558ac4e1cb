// Reading memory units back into the job, writing the tables back to the
// chip, and reading or writing one byte, on the program thread.

#include "ProgramManager.h"

#include "DecimalText.h"
#include "DeviceCommand.h"
#include "HexText.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint64_t kNvrReadLength = 512;
constexpr size_t kRowLength = 16;
constexpr uint32_t kOptionReadBackChoice = 221;

const char* const kRangeQuestion =
    "The write address larger than the chip memory range.\nDo you want to continue?";
const char* const kRangeRefused = "The write address larger than the chip memory range.";

bool ReadHex(const wxString& text, uint32_t& value)
{
    return ParseHexText(std::string(text.ToUTF8()), value);
}

// The line naming a size field of the description that is not decimal.
wxString NotDecimalText(const char* field, const wxString& text)
{
    return wxString::Format("The device description's %s \"%s\" is not a decimal number.\n", field,
                            text);
}

// The chosen NVR area's entry, or null when none is chosen or none matches.
const DeviceNVR* ChosenNvrArea(const DeviceDescription& description, const wxString& name)
{
    if (name.empty())
        return nullptr;
    for (const DeviceNVR& nvr : description.nvrAreas)
        if (nvr.name == name)
            return &nvr;
    return nullptr;
}

// Whether any row needs cutting at an empty cell or dropping for having no
// byte: rows as the table shows them may hold empty cells.
bool HasEmptyCells(const RowList& rows)
{
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows.Length(row) == 0)
            return true;
        if (!rows.HasKeptTexts(row))
            continue;
        for (size_t i = 0; i < rows.Length(row); ++i)
            if (rows.IsKeptByte(row, i) && rows.ByteTextAt(row, i).empty())
                return true;
    }
    return false;
}

// The rows to write: each row's bytes up to its first empty cell; rows left
// without a byte are dropped. Rows without empty cells are handed on as they
// are, without a copy.
SharedRows WritableRows(const SharedRows& table)
{
    if (!HasEmptyCells(*table))
        return table;
    const RowList& rows = *table;
    RowListBuilder builder;
    std::vector<ByteText> texts;
    for (size_t row = 0; row < rows.size(); ++row) {
        texts.clear();
        for (size_t i = 0; i < rows.Length(row); ++i) {
            ByteText text = rows.ByteTextAt(row, i);
            if (text.empty())
                break;
            texts.push_back(text);
        }
        if (!texts.empty())
            builder.AddTextRow(rows.AddressText(row), texts.data(), texts.size());
    }
    return builder.Build();
}

} // namespace

// ---- Read-back ------------------------------------------------------------------

bool ProgramManager::IsNvrUnit(const MemoryUnitState& unit) const
{
    return unit.description.core.memoryType.Lower().Contains("nvr");
}

bool ProgramManager::DoReadMemUnit(OperationState& state, MemoryUnitState& unit)
{
    state.message.clear();
    const wxString targetId = state.connectedTargetId.value_or(state.knownTargetId);
    if (targetId.empty()) {
        state.message += "Failed to read without device ID.";
        return false;
    }
    if (!EnterProgramMode(state))
        return false;
    bool read = false;
    switch (unit.unit) {
    case MemoryUnit::Flash:
        if (unit.protection.isProtected) {
            state.message += "Failed to read, the chip is encrypted.";
            break;
        }
        state.message += "Flash: ";
        read = ReadArea(state, unit, MemoryArea::Flash);
        if (read)
            state.message += "Successful to read flash.";
        break;
    case MemoryUnit::Eeprom:
        state.message += "EEProm(NVR): ";
        if (IsNvrUnit(unit)) {
            read = ReadNvr(state, unit);
            if (read)
                state.message += "Successful to read nvr.";
        } else {
            read = ReadArea(state, unit, MemoryArea::Eeprom);
            if (read)
                state.message += "Successful to read eeprom.\n";
        }
        break;
    case MemoryUnit::Options:
        state.message += "Options: ";
        read = ReadOptions(state, unit);
        if (read)
            state.message += "Successful to read options.";
        break;
    default:
        state.message += "Not memory unit be selected.";
        break;
    }
    // Program mode is left on every path, a failed read included.
    const bool left = ExitProgramMode(state);
    return read && left;
}

bool ProgramManager::ReadArea(OperationState& state, MemoryUnitState& unit, uint16_t area)
{
    const DeviceCore& core = unit.description.core;
    const bool flash = area == MemoryArea::Flash;
    const wxString& addressText = flash ? core.flashAddress : core.eepromAddress;
    const wxString& sizeText = flash ? core.flashSize : core.eepromSize;
    uint32_t start = 0;
    uint64_t size = 0;
    // Each reason is named: a read that stops without a word looks like a
    // chip that answered nothing.
    if (!ReadHex(addressText, start)) {
        state.message +=
            wxString::Format("The device description's %s \"%s\" is not a hexadecimal address.\n",
                             flash ? "flash_addr" : "eeprom_addr", addressText);
        return false;
    }
    if (!ParseDecimalText(sizeText, size)) {
        state.message += NotDecimalText(flash ? "flash_size" : "eeprom_size", sizeText);
        return false;
    }
    if (size == 0) {
        state.message += "The device description gives the area no size.\n";
        return false;
    }
    return ReadRange(state, area, start, size, unit.readRows);
}

bool ProgramManager::ReadNvr(OperationState& state, MemoryUnitState& unit)
{
    // Without a chosen area the read would start at address 0, which is no
    // NVR area at all.
    const DeviceNVR* chosen = ChosenNvrArea(unit.description, unit.nvrAreaName);
    if (!chosen) {
        state.message += "No NVR area is chosen to read.\n";
        return false;
    }
    uint32_t start = 0;
    if (!ReadHex(chosen->value, start)) {
        state.message +=
            wxString::Format("Invalid address \"%s\" of %s.\n", chosen->value, chosen->name);
        return false;
    }
    return ReadRange(state, MemoryArea::Eeprom, start, kNvrReadLength, unit.readRows);
}

bool ProgramManager::ReadRange(OperationState& state, uint16_t area, uint32_t start, uint64_t size,
                               SharedRows& rows)
{
    // An area reaching past the 32-bit address space cannot be on the chip.
    if (uint64_t(start) + size > (uint64_t(1) << 32)) {
        state.message += "Read size unknow.\n";
        return false;
    }
    // The bytes go straight into the row store, cut into 16-byte rows per
    // block as they arrive: one copy of the area, no texts.
    PlanBlocks(state, static_cast<size_t>((size + kMaxBlockPayload - 1) / kMaxBlockPayload));
    RowListBuilder builder;
    builder.Reserve(static_cast<size_t>((size + kRowLength - 1) / kRowLength),
                    static_cast<size_t>(size));
    uint64_t offset = 0;
    while (offset < size) {
        if (StopsHere(state, kStoppedReadText))
            return false;
        const auto length =
            static_cast<uint16_t>(std::min<uint64_t>(kMaxBlockPayload, size - offset));
        const auto address = static_cast<uint32_t>(start + offset);
        std::array<uint8_t, kMaxBlockPayload> block{};
        if (!ReadBlock(state, area, address, length, block.data()))
            return false;
        std::copy_n(block.begin(), length, builder.AppendRawBytes(length));
        builder.AddRowsOverRawBytes(address, kRowLength);
        offset += length;
    }
    if (!ReadEnd(state))
        return false;
    rows = builder.Build();
    return true;
}

bool ProgramManager::ReadOptions(OperationState& state, MemoryUnitState& unit)
{
    std::vector<ShapeData> rows;
    PlanBlocks(state, unit.description.options.size());
    for (const DeviceOptions& option : unit.description.options) {
        if (StopsHere(state, kStoppedReadText))
            return false;
        uint32_t address = 0;
        uint8_t value = 0;
        if (!ReadHex(option.address, address) ||
            !ReadBlock(state, MemoryArea::Options, address, 1, &value)) {
            state.message += "Failed to read options; ";
            return false;
        }
        ShapeData row;
        row.name = option.name.utf8_string();
        // The address and the literal flag make the row writable as it is: a
        // choice index of 221 matches no choice, so the byte itself is the value.
        row.address = FormatAddressText(address);
        row.bytes.push_back(ByteText(wxString::Format("0x%02X", value).utf8_string()));
        row.literal = true;
        row.choice = kOptionReadBackChoice;
        rows.push_back(std::move(row));
    }
    unit.optionRows = std::move(rows);
    return ReadEnd(state);
}

// ---- Table writes ---------------------------------------------------------------

bool ProgramManager::DoWriteMemUnit(OperationState& state, MemoryUnitState& unit)
{
    state.message.clear();
    const wxString targetId = state.connectedTargetId.value_or(state.knownTargetId);
    if (targetId.empty()) {
        state.message += "Failed to Write without device.";
        return false;
    }
    if (!EnterProgramMode(state))
        return false;
    bool written = false;
    switch (unit.unit) {
    case MemoryUnit::Flash:
        state.message += "Flash: ";
        written = WriteTable(state, unit, MemoryArea::Flash);
        if (written)
            state.message += "Successful to Write flash.";
        break;
    case MemoryUnit::Eeprom:
        state.message += "EEProm: ";
        if (IsNvrUnit(unit) && !ChosenNvrArea(unit.description, unit.nvrAreaName)) {
            // The table of an unchosen area would be labelled from address 0.
            state.message += "No NVR area is chosen to write.\n";
            break;
        }
        // Rows outside the area the table shows would land in another area.
        if (IsNvrUnit(unit) && !NvrRowsInsideArea(state, unit))
            break;
        if (IsNvrUnit(unit)) {
            written = WriteNvr(state, unit);
            if (written)
                state.message += "Successful to Write nvr.";
        }
        if (!written && !IsStopping()) {
            written = WriteTable(state, unit, MemoryArea::Eeprom);
            if (written)
                state.message += "Successful to Write eeprom.";
        }
        break;
    case MemoryUnit::Options:
        state.message += "Options: ";
        written = ProgramOptions(state);
        if (written)
            state.message += "Successful to Write options.";
        break;
    default:
        state.message += "Not memory unit be selected.";
        break;
    }
    const bool left = ExitProgramMode(state);
    return written && left;
}

bool ProgramManager::WriteTable(OperationState& state, MemoryUnitState& unit, uint16_t area)
{
    const DeviceCore& core = unit.description.core;
    const bool flash = area == MemoryArea::Flash;
    uint32_t start = 0;
    if (!ReadHex(flash ? core.flashAddress : core.eepromAddress, start)) {
        state.message += "Write address unknow.";
        return false;
    }
    uint64_t size = 0;
    const wxString& sizeText = flash ? core.flashSize : core.eepromSize;
    if (!ParseDecimalText(sizeText, size)) {
        state.message += "Write size unknow.\n";
        if (!sizeText.empty())
            state.message += NotDecimalText(flash ? "flash_size" : "eeprom_size", sizeText);
        return false;
    }
    const SharedRows rows = WritableRows(unit.tableRows);
    if (rows.empty()) {
        state.message += "Write data is empty.\n";
        return false;
    }
    const size_t last = rows.size() - 1;
    uint32_t lastAddress = 0;
    if (!RowAddressValue(*rows, last, lastAddress)) {
        state.message += wxString::Format("Invalid address \"%s\".\n", rows->AddressText(last));
        return false;
    }
    // In 64 bits: a row near 0xFFFFFFFF must not wrap round to look small.
    const uint64_t chipEnd = uint64_t(start) + size;
    const uint64_t rowEnd = uint64_t(lastAddress) + rows->Length(last);
    if (chipEnd < rowEnd) {
        const bool go = AskUser(
            [](IEngineWindow& window) { return window.AskOkCancel("Error", kRangeQuestion); },
            false);
        if (!go) {
            state.message += kRangeRefused;
            return false;
        }
    }
    if (size == 0) {
        state.message += "The device description gives the area no size.\n";
        return false;
    }
    return WriteTableRows(state, rows, area);
}

bool ProgramManager::NvrRowsInsideArea(OperationState& state, const MemoryUnitState& unit)
{
    const DeviceNVR* chosen = ChosenNvrArea(unit.description, unit.nvrAreaName);
    uint32_t start = 0;
    if (!chosen || !ReadHex(chosen->value, start)) {
        state.message += wxString::Format("Invalid address \"%s\" of %s.\n",
                                          chosen ? chosen->value : wxString(), unit.nvrAreaName);
        return false;
    }
    const uint64_t end = uint64_t(start) + kNvrReadLength;
    const SharedRows rows = WritableRows(unit.tableRows);
    for (size_t row = 0; row < rows->size(); ++row) {
        uint32_t address = 0;
        if (!RowAddressValue(*rows, row, address)) {
            state.message += wxString::Format("Invalid address \"%s\".\n", rows->AddressText(row));
            return false;
        }
        if (address < start || uint64_t(address) + rows->Length(row) > end) {
            state.message += wxString::Format(
                "The row at 0x%08X lies outside the NVR area %s (0x%08X to 0x%08X); nothing "
                "was written.\n",
                address, chosen->name, start, static_cast<uint32_t>(end - 1));
            return false;
        }
    }
    return true;
}

bool ProgramManager::WriteNvr(OperationState& state, MemoryUnitState& unit)
{
    const SharedRows rows = WritableRows(unit.tableRows);
    if (rows.empty()) {
        state.message += "Write data is empty.\n";
        return false;
    }
    return WriteTableRows(state, rows, MemoryArea::Eeprom);
}

bool ProgramManager::WriteTableRows(OperationState& state, const SharedRows& rows, uint16_t area)
{
    // Each row goes to its own address with all of its bytes; grouping only
    // joins contiguous full rows into one block.
    RowBlocks blocks(*rows);
    DataBlock block;
    bool begun = false;
    while (blocks.Next(block)) {
        if (StopsHere(state, begun ? kStoppedPartWrittenText : kStoppedUnwrittenText))
            return false;
        begun = true;
        uint32_t address = 0;
        if (!ParseHexText(block.address, address)) {
            state.message +=
                wxString::Format("Invalid address \"%s\".\n", wxString::FromUTF8(block.address));
            return false;
        }
        std::array<uint8_t, kMaxBlockPayload> bytes = block.values;
        for (const auto& [index, text] : block.keptBytes) {
            uint32_t value = 0;
            if (!ParseHexText(text, value)) {
                state.message += wxString::Format("Invalid data \"%s\" in the block at %s.\n",
                                                  wxString::FromUTF8(text.str()),
                                                  wxString::FromUTF8(block.address));
                return false;
            }
            bytes[index] = static_cast<uint8_t>(value);
        }
        if (!WriteBlock(state, area, address, static_cast<uint16_t>(block.length), bytes.data()))
            return false;
    }
    return WriteEnd(state);
}

// ---- Single address -------------------------------------------------------------

bool ProgramManager::SingleAddressOf(OperationState& state, const SingleAddressState& single,
                                     const char* operation, uint32_t& address)
{
    state.message.clear();
    if (!single.hadDialog) {
        state.message +=
            wxString::Format("Failed to %s: the memory operate dialog is not open.", operation);
        return false;
    }
    if (!ReadHex(single.addressText.Strip(wxString::both), address)) {
        state.message += wxString::Format("Failed to %s: invalid address \"%s\".", operation,
                                          single.addressText);
        return false;
    }
    return true;
}

bool ProgramManager::DoReadSignalAddr(OperationState& state, const SingleAddressState& single,
                                      uint8_t& byte)
{
    uint32_t address = 0;
    if (!SingleAddressOf(state, single, "Read", address))
        return false;
    if (!EnterProgramMode(state))
        return false;
    // No read end marker follows a single byte.
    const bool read = ReadBlock(state, MemoryArea::Flash, address, 1, &byte);
    const bool left = ExitProgramMode(state);
    if (!read || !left)
        return false;
    state.message = wxString::Format("%02X", byte);
    return true;
}

bool ProgramManager::DoWriteSingleAddr(OperationState& state, const SingleAddressState& single)
{
    uint32_t address = 0;
    if (!SingleAddressOf(state, single, "Write", address))
        return false;
    // Hexadecimal first ("12" is 0x12), decimal when that fails.
    const wxString valueText = single.valueText.Strip(wxString::both);
    uint32_t value = 0;
    uint64_t decimal = 0;
    if (!ReadHex(valueText, value)) {
        if (!ParseDecimalText(valueText, decimal) || decimal > 0xFFFFFFFFu) {
            state.message +=
                wxString::Format("Failed to Write: invalid value \"%s\".", single.valueText);
            return false;
        }
        value = static_cast<uint32_t>(decimal);
    }
    if (!EnterProgramMode(state))
        return false;
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    // No write end marker follows a single byte.
    bool written = WriteBlock(state, MemoryArea::Flash, address, 1, &byte);
    // Flash programming only clears bits: a cell that was not erased keeps
    // what the value cannot clear (A5 over 73 leaves 21), and the box reports
    // the write as done. Only the byte read back says what the cell holds.
    uint8_t held = 0;
    if (written && !ReadBlock(state, MemoryArea::Flash, address, 1, &held)) {
        state.message += "Failed to Write: the written byte could not be read back.";
        written = false;
    } else if (written && held != byte) {
        state.message += wxString::Format(
            "Failed to Write: the cell at 0x%08X holds %02X, not %02X; erase it first.", address,
            held, byte);
        written = false;
    }
    if (written)
        state.message += "Successful to Write.";
    const bool left = ExitProgramMode(state);
    return written && left;
}
