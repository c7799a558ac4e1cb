// The chip's read protection, clearing the target and the programmer's
// version block, on the program thread.

#include "ProgramManager.h"

#include "DeviceCommand.h"
#include "HexText.h"
#include "catalogue/DeviceCatalogue.h"

namespace {

constexpr uint8_t kProtectedByte = 0x33;   // '3'
constexpr uint8_t kUnprotectedByte = 0x44; // 'D'
constexpr uint16_t kVersionParameter = 1;
constexpr const char* kChipEncryptedText = "Chip encrypted.";

} // namespace

DeviceDescription ProgramManager::TargetDescription(const OperationState& state)
{
    return DescriptionForTarget(state);
}

bool ProgramManager::ReadProtectionState(OperationState& state,
                                         const DeviceDescription& description,
                                         ProtectionState& protection)
{
    state.message.clear();
    if (state.connectedTargetId.value_or(state.knownTargetId).empty()) {
        state.message += "Failed to run without device.";
        return false;
    }
    // Said in words: a read that stops here silently would leave the user
    // believing whatever the chip was before.
    if (description.safeKeyEnables.empty()) {
        state.message += "Failed to read the protection state: the device description names "
                         "no Safe_Key_Enable byte.";
        return false;
    }
    const wxString& addressText = description.safeKeyEnables.front().address;
    if (!ParseHexText(std::string(addressText.ToUTF8()), protection.keyEnableAddress)) {
        state.message += wxString::Format(
            "Failed to read the protection state: invalid address \"%s\".", addressText);
        return false;
    }
    if (!EnterProgramMode(state))
        return false;
    uint8_t byte = 0;
    // No read end marker follows a single byte.
    const bool read = ReadBlock(state, MemoryArea::Options, protection.keyEnableAddress, 1, &byte);
    // Once the byte is read, a failed exit does not change what it says.
    ExitProgramMode(state);
    if (!read)
        return false;
    protection.isProtected = byte == kProtectedByte;
    protection.isUnprotected = byte == kUnprotectedByte;
    return true;
}

bool ProgramManager::DoEncryptChip(OperationState& state)
{
    const DeviceDescription description = TargetDescription(state);
    ProtectionState protection;
    if (!ReadProtectionState(state, description, protection))
        return false;
    state.message.clear();
    if (protection.isProtected)
        return true;
    const bool confirmed =
        AskUser([](IEngineWindow& window) { return window.ConfirmEncrypt() ? 1 : 0; }, 0) == 1;
    if (!confirmed)
        return true;
    if (!EnterProgramMode(state)) {
        state.message += "\nThe chip was not protected.";
        return false;
    }
    const uint8_t code[2] = {kProtectedByte, kProtectedByte};
    // No write end marker follows the protection code.
    const bool written =
        WriteBlock(state, MemoryArea::Options, protection.keyEnableAddress, 2, code);
    const bool left = ExitProgramMode(state);
    if (!written) {
        // The user must never take an unprotected chip for a protected one.
        state.message += "Failed to encrypt the chip: it may not be protected.";
        return false;
    }
    if (!left)
        return false;
    // The chip is protected when its key byte says so, not when the box took
    // the write.
    ProtectionState after;
    if (!ReadProtectionState(state, description, after)) {
        state.message = "Failed to encrypt the chip: its protection state could not be read "
                        "back.\n" +
                        state.message;
        return false;
    }
    if (!after.isProtected) {
        state.message = "Failed to encrypt the chip: it is not protected.";
        return false;
    }
    state.message = kChipEncryptedText;
    return true;
}

bool ProgramManager::DoClearTarget(OperationState& state)
{
    state.message = "Clear target: ";
    const uint8_t payload[2] = {0, 0};
    if (!DeviceWrite(CommandCode::ClearTarget, 0, 0, 2, payload)) {
        state.message += "Failed to clear target." + wxString::Format(" Error Code: %02d.", 0);
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += "Failed to Connect." + status;
        return false;
    }
    state.message += "Successful to clear target.";
    return true;
}

bool ProgramManager::ReadProgrammerVersion(OperationState& state, ProgrammerVersion& version)
{
    ProgrammerVersion answer{};
    if (!DeviceRead(CommandCode::ProgrammerVersion, kVersionParameter, 0, 8, answer.data())) {
        state.message += "Read PLC version error.";
        return false;
    }
    version = answer;
    return true;
}
