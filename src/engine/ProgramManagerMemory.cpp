// Blank check, erase, program and verify, on the program thread. Outcomes the
// target reports ("Not Blank.", "Erase Failed.", "unequal.") are successful
// exchanges; false means an exchange failed or the data was unusable.

#include "ProgramManager.h"

#include "DeviceCommand.h"
#include "HexText.h"
#include "ImageFit.h"
#include "OptionValue.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

using Block = std::array<uint8_t, kMaxBlockPayload>;

// The block's bytes to send: its values, with the texts that are not
// canonical ("ab") read as hexadecimal; false, with the reason in the message,
// when one is not hexadecimal.
bool BlockBytes(const DataBlock& block, Block& bytes, wxString& message)
{
    bytes = block.values;
    for (const auto& [index, text] : block.keptBytes) {
        uint32_t value = 0;
        if (!ParseHexText(text, value)) {
            message += wxString::Format("Invalid data \"%s\" in the block at %s.\n", text.str(),
                                        block.address);
            return false;
        }
        bytes[index] = static_cast<uint8_t>(value);
    }
    return true;
}

// Reads a row's or block's address text; a text that is not hexadecimal is
// named in the message, so the user sees which row to mend.
bool ReadAddress(const std::string& text, uint32_t& address, wxString& message)
{
    if (ParseHexText(text, address))
        return true;
    message += wxString::Format("Invalid address \"%s\".\n", text);
    return false;
}

// Runs one area's work and notes its lines in the message, with whether they
// report a failure, so the completion can show each area at its own level.
bool ReportArea(OperationState& state, const char* heading, const std::function<bool()>& work)
{
    const size_t begin = state.message.length();
    state.message += heading;
    state.badVerdict = false;
    const bool ok = work();
    state.areas.push_back({begin, state.message.length(), !ok || state.badVerdict});
    state.badVerdict = false;
    return ok;
}

// Lines that report no exchange at all ("... not allowed.") stand as their
// own, successful, area.
void ReportNote(OperationState& state, const char* text)
{
    ReportArea(state, text, [] { return true; });
}

// Where a verified block differs: each byte whose value differs, and each byte
// kept as a non-canonical text, which never equals the target's text.
void NoteBlockDifferences(OperationState& state, const DataBlock& block, const uint8_t* actual,
                          uint32_t address)
{
    std::array<bool, kMaxBlockPayload> differs{};
    for (size_t i = 0; i < block.length; ++i)
        differs[i] = actual[i] != block.values[i];
    for (const auto& kept : block.keptBytes)
        if (kept.first < block.length)
            differs[kept.first] = true;
    OperationTotals& totals = state.progress.totals;
    for (size_t i = 0; i < block.length; ++i) {
        if (!differs[i])
            continue;
        if (!totals.firstDifference)
            totals.firstDifference = address + static_cast<uint32_t>(i);
        ++totals.differingBytes;
    }
}

} // namespace

bool ProgramManager::StopsHere(OperationState& state, const char* left)
{
    if (!IsStopping())
        return false;
    state.message += left;
    return true;
}

// ---- Block transfers ----------------------------------------------------------

bool ProgramManager::WriteBlock(OperationState& state, uint16_t area, uint32_t address,
                                uint16_t length, const uint8_t* bytes)
{
    if (!bytes || length == 0 ||
        !DeviceWrite(CommandCode::WriteBlock, area, address, length, bytes)) {
        state.message += "Failed to Write.\n";
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += "Failed to Write." + status;
        return false;
    }
    BlockDone(state, length);
    return true;
}

bool ProgramManager::ReadBlock(OperationState& state, uint16_t area, uint32_t address,
                               uint16_t length, uint8_t* destination)
{
    if (!destination || length == 0 ||
        !DeviceRead(CommandCode::ReadBlock, area, address, length, destination)) {
        state.message += "Failed to Read.\n";
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += "Failed to Read." + status;
        return false;
    }
    BlockDone(state, length);
    return true;
}

bool ProgramManager::WriteEnd(OperationState& state)
{
    if (DeviceWriteEnd(CommandCode::WriteBlock))
        return true;
    state.message += "Failed to Write End.\n";
    return false;
}

bool ProgramManager::ReadEnd(OperationState& state)
{
    if (DeviceWriteEnd(CommandCode::ReadBlock))
        return true;
    state.message += "Failed to Read End.\n";
    return false;
}

// ---- Blank check ----------------------------------------------------------------

bool ProgramManager::DoBlankCheck(OperationState& state)
{
    state.message.clear();
    PlanBlocks(state, state.job.MemorySelectFlash ? 1 : 0);
    bool result = true;
    if (state.job.MemorySelectFlash &&
        !ReportArea(state, "Flash: ", [&] { return BlankCheckArea(state, MemoryArea::Flash); }))
        result = false;
    if (state.job.MemorySelectEEPROM)
        ReportNote(state, "EEProm: Blank check not allowed.\n");
    if (state.job.MemorySelectOptions)
        ReportNote(state, "Options: Blank check not allowed.\n");
    return result;
}

bool ProgramManager::BlankCheckArea(OperationState& state, uint16_t area)
{
    uint8_t answer[2] = {0, 0};
    if (!DeviceRead(CommandCode::BlankCheck, area, 0, 2, answer)) {
        state.message += "Failed to Bank Check.\n";
        return false;
    }
    wxString status;
    uint8_t code = 0;
    if (!ReadStatus(status, &code) && code != StatusCode::BlankCheckDone) {
        state.message += "Failed to Bank Check." + status;
        return false;
    }
    BlockDone(state, 0);
    const bool notBlank = answer[1] == 0xBB;
    state.message += notBlank ? "Not Blank.\n" : "Blank.\n";
    state.badVerdict = state.badVerdict || notBlank;
    return true;
}

// ---- Erase ----------------------------------------------------------------------

bool ProgramManager::DoErase(OperationState& state)
{
    state.message.clear();
    PlanBlocks(state, EraseBlocksPlanned(state));
    if (!EnterProgramMode(state))
        return false;
    bool result = true;
    // Flash is always erased whole; the erase type only concerns the EEPROM.
    if (state.job.MemorySelectFlash &&
        !ReportArea(state, "Flash: ", [&] { return EraseArea(state, MemoryArea::Flash, 0); }))
        result = false;
    if (state.job.MemorySelectEEPROM && !ReportArea(state, "Eeprom(NVR): ", [&] {
            return state.job.EraseType == EraseMode::Sectors
                       ? EraseSectors(state)
                       : EraseArea(state, MemoryArea::Eeprom, 0);
        }))
        result = false;
    if (state.job.MemorySelectOptions && state.message.empty()) {
        ReportNote(state, "Options: Erasure not allowed.");
        result = true;
    }
    if (!ExitProgramMode(state))
        result = false;
    return result;
}

bool ProgramManager::EraseBlock(OperationState& state, const EraseTexts& texts, uint8_t command,
                                uint16_t parameter, uint32_t address)
{
    uint8_t answer[2] = {0, 0};
    if (!DeviceRead(command, parameter, address, 2, answer)) {
        state.message += texts.blockFailed;
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += texts.statusFailed + status;
        return false;
    }
    BlockDone(state, 0);
    // Answer byte 0 is the target's own verdict on the erase.
    const bool failed = answer[0] != 0;
    state.message += failed ? texts.eraseFailed : texts.erased;
    state.badVerdict = state.badVerdict || failed;
    return true;
}

bool ProgramManager::EraseArea(OperationState& state, uint16_t area, uint32_t address)
{
    static const EraseTexts kTexts{"Failed to Erase.\n", "Failed to Erase.", "Erase Failed.\n",
                                   "Erase Successful.\n"};
    return EraseBlock(state, kTexts, CommandCode::EraseArea, area, address);
}

bool ProgramManager::EraseSectors(OperationState& state)
{
    // Nothing chosen is not a successful erase of nothing: the user meant to
    // erase something and must know that nothing was.
    if (state.chosenSectors.empty()) {
        state.message += kNoSectorChosenText;
        return false;
    }
    const DeviceDescription description = DescriptionForTarget(state);
    bool begun = false;
    for (const wxString& sector : state.chosenSectors) {
        if (StopsHere(state, begun ? kStoppedPartErasedText : kStoppedUnwrittenText))
            return false;
        begun = true;
        uint32_t address = 0;
        for (const DeviceNVR& area : description.nvrAreas) {
            if (area.name == sector) {
                if (!ParseHexText(std::string(area.value.ToUTF8()), address))
                    address = 0;
                break;
            }
        }
        static const EraseTexts kTexts{"Failed to Erase sector.", "Failed to Erase sector.",
                                       "Erase sector Failed.", "Erase sector Successful."};
        if (!EraseBlock(state, kTexts, CommandCode::EraseSector, 0, address))
            return false;
    }
    return true;
}

// ---- Program --------------------------------------------------------------------

bool ProgramManager::ImageFitsChip(OperationState& state)
{
    const DeviceDescription description = DescriptionForTarget(state);
    struct Area {
        bool selected;
        const char* heading;
        const char* name;
        const RowList& rows;
        const wxString& address;
        const wxString& size;
    };
    const Area areas[] = {
        {state.job.MemorySelectFlash, "Flash: ", "Flash", *state.job.ProgramFlashData,
         description.core.flashAddress, description.core.flashSize},
        {state.job.MemorySelectEEPROM, "EEProm: ", "EEPROM", *state.job.ProgramEEPROMData,
         description.core.eepromAddress, description.core.eepromSize},
    };
    bool fits = true;
    for (const Area& area : areas) {
        // Without a described area there is nothing to hold the image against;
        // the box itself still refuses what lies outside.
        const std::optional<ImageMisfit> misfit =
            area.selected ? FindImageMisfit(area.rows, area.address, area.size) : std::nullopt;
        if (!misfit)
            continue;
        ReportArea(state, area.heading, [&] {
            state.message += wxString::Format(
                "The image does not fit the chip: 0x%08X lies outside the %s at 0x%08X to "
                "0x%08X.\n",
                misfit->outside, area.name, misfit->first, misfit->last);
            return false;
        });
        fits = false;
    }
    return fits;
}

bool ProgramManager::DoProgram(OperationState& state)
{
    state.message.clear();
    PlanBlocks(state, TransferBlocksPlanned(state));
    // Refused before any block: a chip half written with the start of an
    // image that cannot fit is worse than one left as it was.
    if (!ImageFitsChip(state) || !OptionsResolve(state))
        return false;
    if (!EnterProgramMode(state))
        return false;
    bool result = true;
    // Every selected area is attempted even after one failed.
    auto programmed = [&](bool ok) {
        if (ok)
            state.message += "Successful to program.\n";
        return ok;
    };
    if (state.job.MemorySelectFlash && !ReportArea(state, "Flash: ", [&] {
            return programmed(ProgramArea(state, *state.job.ProgramFlashData, MemoryArea::Flash));
        }))
        result = false;
    if (state.job.MemorySelectEEPROM && !ReportArea(state, "EEProm: ", [&] {
            return programmed(ProgramArea(state, *state.job.ProgramEEPROMData, MemoryArea::Eeprom));
        }))
        result = false;
    if (state.job.MemorySelectOptions &&
        !ReportArea(state, "Options: ", [&] { return programmed(ProgramOptions(state)); }))
        result = false;
    if (!ExitProgramMode(state))
        result = false;
    return result;
}

bool ProgramManager::ProgramArea(OperationState& state, const RowList& rows, uint16_t area)
{
    RowBlocks blocks(rows);
    DataBlock block;
    if (!blocks.Next(block)) {
        state.message += "program data is empty.\n";
        return false;
    }
    bool begun = false;
    do {
        if (StopsHere(state, begun ? kStoppedPartWrittenText : kStoppedUnwrittenText))
            return false;
        uint32_t address = 0;
        Block bytes;
        if (!ReadAddress(block.address, address, state.message) ||
            !BlockBytes(block, bytes, state.message))
            return false;
        begun = true;
        if (!WriteBlock(state, area, address, static_cast<uint16_t>(block.length), bytes.data()))
            return false;
    } while (blocks.Next(block));
    return WriteEnd(state);
}

bool ProgramManager::OptionsResolve(OperationState& state)
{
    if (!state.job.MemorySelectOptions)
        return true;
    // An option whose value cannot be told stops the whole job before the
    // box is touched, not after the Flash is written.
    std::vector<uint32_t> values;
    wxString problem;
    if (ChosenOptionValues(state.job.ProgramOptionsData, DescriptionFor(state), values, problem))
        return true;
    state.message += "Options: " + problem;
    return false;
}

bool ProgramManager::ProgramOptions(OperationState& state)
{
    const std::vector<ShapeData>& rows = state.job.ProgramOptionsData;
    if (rows.empty()) {
        state.message += "Program data is empty.\n";
        return false;
    }
    const DeviceDescription description = DescriptionFor(state);
    // Every value is resolved before the first is written: the download to
    // the box chooses the bytes by the same rule.
    std::vector<uint32_t> values;
    if (!ChosenOptionValues(rows, description, values, state.message))
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (StopsHere(state, i > 0 ? kStoppedPartWrittenText : kStoppedUnwrittenText))
            return false;
        uint32_t address = 0;
        if (!ReadAddress(rows[i].address, address, state.message))
            return false;
        const uint8_t byte = static_cast<uint8_t>(values[i] & 0xFF);
        if (!WriteBlock(state, MemoryArea::Options, address, 1, &byte))
            return false;
    }
    return WriteEnd(state);
}

// ---- Verify ---------------------------------------------------------------------

bool ProgramManager::DoVerify(OperationState& state)
{
    state.message.clear();
    PlanBlocks(state, TransferBlocksPlanned(state));
    state.progress.totals.verified = true;
    if (!EnterProgramMode(state))
        return false;
    bool result = true;
    if (state.job.MemorySelectFlash && !ReportArea(state, "Flash: ", [&] {
            return VerifyArea(state, *state.job.ProgramFlashData, MemoryArea::Flash);
        }))
        result = false;
    if (state.job.MemorySelectEEPROM && !ReportArea(state, "EEProm: ", [&] {
            return VerifyArea(state, *state.job.ProgramEEPROMData, MemoryArea::Eeprom);
        }))
        result = false;
    // VerifyOptions writes its own heading.
    if (state.job.MemorySelectOptions &&
        !ReportArea(state, "", [&] { return VerifyOptions(state); }))
        result = false;
    if (!ExitProgramMode(state))
        result = false;
    return result;
}

bool ProgramManager::VerifyArea(OperationState& state, const RowList& rows, uint16_t area)
{
    RowBlocks expected(rows);
    DataBlock block;
    if (!expected.Next(block)) {
        state.message += "Verify data is empty.";
        return false;
    }
    bool equal = true;
    do {
        if (StopsHere(state, kStoppedVerifyText))
            return false;
        uint32_t address = 0;
        if (!ReadAddress(block.address, address, state.message))
            return false;
        Block actual{};
        const auto length = static_cast<uint16_t>(block.length);
        if (!ReadBlock(state, area, address, length, actual.data()))
            return false;
        // The comparison is of texts: a byte typed "ab" is not the target's
        // "AB", and only canonical texts are held as values.
        const bool blockEqual =
            block.keptBytes.empty() &&
            std::equal(actual.begin(), actual.begin() + length, block.values.begin());
        if (!blockEqual)
            NoteBlockDifferences(state, block, actual.data(), address);
        equal = equal && blockEqual;
    } while (expected.Next(block));
    if (!ReadEnd(state))
        return false;
    state.message += equal ? "equal.\n" : "unequal.\n";
    state.badVerdict = state.badVerdict || !equal;
    return true;
}

bool ProgramManager::VerifyOptions(OperationState& state)
{
    state.message += "Options: ";
    const std::vector<ShapeData>& rows = state.job.ProgramOptionsData;
    if (rows.empty()) {
        state.message += "Verify data is empty.";
        return false;
    }
    for (const ShapeData& row : rows) {
        if (StopsHere(state, kStoppedVerifyText))
            return false;
        uint32_t address = 0;
        if (!ReadAddress(row.address, address, state.message))
            return false;
        uint32_t expected = 0;
        if (!row.bytes.empty())
            ParseHexText(row.bytes.front(), expected);
        uint8_t answer[2] = {0, 0};
        if (!ReadBlock(state, MemoryArea::Options, address, 2, answer))
            return false;
        if (answer[0] != expected) {
            NoteDifference(state, address, 1);
            state.message += "unequal.\n";
            state.badVerdict = true;
            return true;
        }
    }
    if (!ReadEnd(state))
        return false;
    state.message += "equal.\n";
    return true;
}
