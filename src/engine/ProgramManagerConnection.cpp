// The connection sequence, program mode, device selection and the command
// blocks every operation uses.

#include "ProgramManager.h"

#include "AppFileFactory.h"
#include "CommandReport.h"
#include "DeviceCommand.h"
#include "EngineEvents.h"
#include "UsbmsFile.h"
#include "catalogue/DeviceCatalogue.h"

#include <cstring>

namespace {

constexpr uint16_t kIdentifyFull = 1;
constexpr uint16_t kIdentifyShort = 0;
constexpr size_t kTargetIdLength = 6;

// The item whose device names first occur in the target identifier, walking
// the families, their items and the items' names in order.
const DeviceItem* ItemForTarget(const std::vector<DeviceList>& families, const wxString& targetId,
                                wxString* matchedName = nullptr)
{
    for (const DeviceList& family : families) {
        for (const DeviceItem& item : family.items) {
            for (const wxString& name : item.names) {
                if (!name.empty() && targetId.Find(name) != wxNOT_FOUND) {
                    if (matchedName)
                        *matchedName = name;
                    return &item;
                }
            }
        }
    }
    return nullptr;
}

DeviceCommand MakeBlock(uint8_t command, uint16_t parameter, uint32_t address, uint16_t length,
                        uint8_t* data)
{
    DeviceCommand block;
    block.command = command;
    block.parameter = parameter;
    block.address = address;
    block.length = length;
    block.data = data;
    return block;
}

// A target identifier is a chip's name, up to six printable characters
// (a shorter name padded with zero bytes). All zeros, or bytes no name holds,
// came from no chip: there is no target, or the answer was not the
// identification's.
bool IsPlausibleTargetId(const uint8_t* answer)
{
    size_t length = kTargetIdLength;
    while (length > 0 && answer[length - 1] == 0)
        --length;
    if (length == 0 || answer[0] == ' ')
        return false;
    for (size_t i = 0; i < length; ++i)
        if (answer[i] < 0x20 || answer[i] > 0x7E)
            return false;
    return true;
}

wxString AnswerBytesText(const uint8_t* answer)
{
    wxString text;
    for (size_t i = 0; i < kTargetIdLength; ++i)
        text += wxString::Format(i == 0 ? "%02X" : " %02X", answer[i]);
    return text;
}

wxString TargetIdFromAnswer(const uint8_t* answer)
{
    wxString id;
    for (size_t i = 0; i < kTargetIdLength; ++i)
        id += wxUniChar(static_cast<unsigned>(answer[i]));
    return id;
}

} // namespace

std::shared_ptr<UsbmsFile> ProgramManager::DeviceFile()
{
    return std::dynamic_pointer_cast<UsbmsFile>(
        AppFileFactory::GetInstance().GetFile(USBMS_FILE, wxString()));
}

bool ProgramManager::DeviceRead(uint8_t command, uint16_t parameter, uint32_t address,
                                uint16_t length, uint8_t* destination)
{
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    return device &&
           device->ReadCommand(MakeBlock(command, parameter, address, length, destination));
}

bool ProgramManager::DeviceWrite(uint8_t command, uint16_t parameter, uint32_t address,
                                 uint16_t length, const uint8_t* source)
{
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    // A write block only reads its data.
    return device && device->WriteCommand(MakeBlock(command, parameter, address, length,
                                                    const_cast<uint8_t*>(source)));
}

bool ProgramManager::DeviceWriteEnd(uint8_t command)
{
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    return device && device->WriteEndMarker(command);
}

bool ProgramManager::ReadStatus(wxString& text, uint8_t* code)
{
    text.clear();
    if (code)
        *code = 0;
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    uint8_t status = 0;
    if (!device || !device->QueryStatus(status))
        return false;
    if (code)
        *code = status;
    if (status == StatusCode::Success)
        return true;
    text = CommandReport::StatusText(status);
    return false;
}

bool ProgramManager::LastBlockTimedOut()
{
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    return device && device->LastBlockTimedOut();
}

bool ProgramManager::LastOpenRefused()
{
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    return device && device->LastOpenFailure() == UsbMassStorage::OpenFailure::Refused;
}

void ProgramManager::EndDeviceSession()
{
    if (std::shared_ptr<UsbmsFile> device = DeviceFile())
        device->Close();
}

// ---- Connection sequence --------------------------------------------------------

bool ProgramManager::Connect(OperationState& state)
{
    state.message.clear();
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    if (!device || !device->Open()) {
        state.message += "Failed to Connect USB.";
        // The second line says what the user can do about it.
        const bool refused =
            device && device->LastOpenFailure() == UsbMassStorage::OpenFailure::Refused;
        state.message += wxString("\n") + (refused ? kOpenRefusedHint : kNoBoxHint);
        return false;
    }
    state.boxSerial = device->BoxSerialNumber();
    const uint16_t power = state.job.UserExternalPower ? 1 : 0;
    uint8_t answer[8] = {};
    if (!DeviceRead(CommandCode::Identify, power, kIdentifyFull, sizeof answer, answer)) {
        if (!WaitUnlessStopping(kIdentifyRetryPause) ||
            !DeviceRead(CommandCode::Identify, power, kIdentifyFull, sizeof answer, answer)) {
            state.message += "Failed to Connect.";
            return false;
        }
    }
    wxString status;
    uint8_t code = 0;
    if (!ReadStatus(status, &code)) {
        if (code != StatusCode::Acceptable) {
            state.message += "Failed to Connect." + status;
            return false;
        }
        // The box wants the short identification too; its two bytes replace
        // the first two of the full answer.
        if (!DeviceRead(CommandCode::Identify, power, kIdentifyShort, 2, answer)) {
            state.message += "Failed to Connect.";
            return false;
        }
        if (!ReadStatus(status)) {
            state.message += "Failed to Connect." + status;
            return false;
        }
    }
    if (!IsPlausibleTargetId(answer)) {
        state.message += "Failed to Connect.\n" +
                         wxString::Format(kImplausibleTargetText, AnswerBytesText(answer));
        return false;
    }
    const wxString targetId = TargetIdFromAnswer(answer);
    state.message = targetId;
    state.connectedTargetId = targetId;
    return true;
}

bool ProgramManager::IdentifyTarget(OperationState& state, wxString& targetId)
{
    // One look, no retry and no waiting: the next look comes soon anyway.
    std::shared_ptr<UsbmsFile> device = DeviceFile();
    if (!device || !device->Open())
        return false;
    const uint16_t power = state.job.UserExternalPower ? 1 : 0;
    uint8_t answer[8] = {};
    if (!DeviceRead(CommandCode::Identify, power, kIdentifyFull, sizeof answer, answer))
        return false;
    wxString status;
    uint8_t code = 0;
    if (!ReadStatus(status, &code) && code != StatusCode::Acceptable)
        return false;
    if (!IsPlausibleTargetId(answer))
        return false;
    targetId = TargetIdFromAnswer(answer);
    return true;
}

bool ProgramManager::ConnectKnownTarget(OperationState& state)
{
    if (!Connect(state))
        return false;
    const wxString targetId = *state.connectedTargetId;
    if (ItemForTarget(DeviceCatalogue::GetInstance().GetFamilies(), targetId))
        return true;
    // Connected to something, but not to a chip this installation knows: the
    // operations would have no description to work with.
    state.message = "Failed to Connect.\n" + wxString::Format(kUnknownTargetText, targetId);
    state.connectedTargetId.reset();
    return false;
}

bool ProgramManager::EnterProgramMode(OperationState& state)
{
    uint8_t answer[2] = {};
    const uint16_t power = state.job.UserExternalPower ? 1 : 0;
    // The block's own result says nothing; the status query decides. But a
    // block that timed out may have been carried out with its answer still on
    // the way: the status read now could be anything, so the step fails, and
    // the box is asked to leave the program mode it may have entered.
    if (!DeviceRead(CommandCode::EnterProgramMode, power, 0, 2, answer) && LastBlockTimedOut()) {
        state.message += "Failed to enter program mode.";
        uint8_t ignored[2] = {};
        wxString ignoredStatus;
        if (DeviceRead(CommandCode::ExitProgramMode, 0, 0, 2, ignored))
            ReadStatus(ignoredStatus);
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += "Failed to enter program mode." + status;
        return false;
    }
    return true;
}

bool ProgramManager::ExitProgramMode(OperationState& state)
{
    uint8_t answer[2] = {};
    if (!DeviceRead(CommandCode::ExitProgramMode, 0, 0, 2, answer) && LastBlockTimedOut()) {
        // Whether the box left program mode is unknown: the step fails, and the
        // box is asked once more so that the target is not left in it.
        state.message += "Failed to exit program mode.";
        wxString ignoredStatus;
        if (DeviceRead(CommandCode::ExitProgramMode, 0, 0, 2, answer))
            ReadStatus(ignoredStatus);
        return false;
    }
    wxString status;
    if (!ReadStatus(status)) {
        state.message += "Failed to exit program mode." + status;
        return false;
    }
    return true;
}

void ProgramManager::PostConnectUpdate(const wxString& targetId)
{
    auto* event = new wxThreadEvent(wxEVT_PROGRAM_UPDATE_CONNECT);
    event->SetString(targetId);
    QueueEvent(event);
}

// ---- Devices --------------------------------------------------------------------

wxString ProgramManager::DeviceMismatchText() const
{
    const wxString jobDevice = wxString::FromUTF8(m_config.MemoryDeviceName);
    if (jobDevice.empty() || m_targetId.empty())
        return wxString();
    const std::vector<DeviceList> families = DeviceCatalogue::GetInstance().GetFamilies();
    const DeviceItem* item = ItemForTarget(families, m_targetId);
    if (!item)
        return wxString();
    // A job may name the device by any name its description covers.
    if (jobDevice.IsSameAs(item->stem, false))
        return wxString();
    for (const wxString& name : item->names)
        if (jobDevice.IsSameAs(name, false))
            return wxString();
    return wxString::Format(kDeviceMismatchText, jobDevice, item->stem);
}

wxString ProgramManager::DeviceNameForTarget(const wxString& targetId)
{
    const std::vector<DeviceList> families = DeviceCatalogue::GetInstance().GetFamilies();
    if (const DeviceItem* item = ItemForTarget(families, targetId))
        return item->stem;
    return "Unknow";
}

void ProgramManager::SelectDevice(const wxString& name)
{
    m_config.MemoryDeviceName = name.utf8_string();
    DeviceCatalogue::GetInstance().Select(m_familyText, name);
    // A product list or description the catalogue refused (a line too long
    // to read) would otherwise only be missing from the lists: say why, once.
    for (const wxString& refusal : DeviceCatalogue::GetInstance().TakeRefusals())
        if (m_window != nullptr)
            m_window->Log(refusal + "\n", LevelWarning);
}

DeviceDescription ProgramManager::CurrentDeviceDescription()
{
    DeviceDescription description = DeviceCatalogue::GetInstance().GetCurrentDescription();
    if (!description.options.empty())
        return description;
    const std::vector<DeviceList> families = DeviceCatalogue::GetInstance().GetFamilies();
    const DeviceItem* item = ItemForTarget(families, m_targetId);
    SelectDevice(item ? item->stem : wxString());
    return DeviceCatalogue::GetInstance().GetCurrentDescription();
}

DeviceDescription ProgramManager::DescriptionFor(OperationState& state)
{
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    DeviceDescription description = catalogue.GetCurrentDescription();
    if (!description.options.empty())
        return description;
    // The job's device changes only on the GUI thread: the choice travels in
    // the state and the completion selects it.
    const wxString targetId = state.connectedTargetId.value_or(state.knownTargetId);
    wxString matchedName;
    const std::vector<DeviceList> families = catalogue.GetFamilies();
    const DeviceItem* item = ItemForTarget(families, targetId, &matchedName);
    state.selectedDeviceName = item ? item->stem.utf8_string() : std::string();
    if (!item)
        return description;
    return catalogue.FindDescription(matchedName);
}

DeviceDescription ProgramManager::DescriptionForTarget(const OperationState& state)
{
    const wxString targetId = state.connectedTargetId.value_or(state.knownTargetId);
    return DeviceCatalogue::GetInstance().FindDescription(targetId);
}
