// The download of the whole job into the box and the update of the box's own
// firmware, on the program thread, with their start operations and
// completions. Packages are built from the job's shared rows into one buffer
// each and let go of as soon as they are sent.

#include "ProgramManager.h"

#include "DeviceCommand.h"
#include "DownloadPackages.h"
#include "DownloadRequests.h"
#include "FileKind.h"
#include "FirmwareFileChoice.h"
#include "HexText.h"
#include "UpdateManager.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

constexpr int kStartPulseMs = 100;
constexpr int kFirmwarePulseMs = 200;
// The box may still be starting its new firmware when the version is asked.
constexpr int kVersionReadAttempts = 3;
constexpr std::chrono::milliseconds kVersionRetryPause{500};
constexpr const char* kRangeQuestion =
    "The package address larger than the chip memory range.\nDo you want to continue?";
constexpr const char* kRangeRefused = "The package address larger than the chip memory range.";

// The pieces of a package in the order they travel.
template <typename SendPiece>
bool ForEachPiece(const std::vector<uint8_t>& package, SendPiece send)
{
    for (size_t offset = 0; offset < package.size(); offset += DownloadLayout::kPieceSize) {
        const size_t length = std::min(DownloadLayout::kPieceSize, package.size() - offset);
        if (!send(static_cast<uint16_t>(length), package.data() + offset))
            return false;
    }
    return true;
}

} // namespace

// ---- Start operations -------------------------------------------------------------

void ProgramManager::StartSequence()
{
    Post(WorkerQueue::Program, kStartPulseMs, new StartRequest(this, Snapshot()));
}

void ProgramManager::StartFirmwareUpdate()
{
    UpdateManager& update = UpdateManager::GetInstance();
    FirmwareSource source;
    source.path = update.GetFirmwarePath();
    // The image an update check unpacked: the application folder's
    // "app_update/firmware.hex".
    source.fallbackPath = update.GetStagingFolder() + "/firmware.hex";
    Post(WorkerQueue::Program, kFirmwarePulseMs,
         new FirmwareUpdateRequest(this, Snapshot(), std::move(source)));
}

// ---- Download -----------------------------------------------------------------------

bool ProgramManager::DoStartDownload(OperationState& state, DownloadRecordBytes& record)
{
    // One description for every part: the record and the packages describe
    // the same chip even if the catalogue changes meanwhile.
    const DeviceDescription description = DescriptionFor(state);
    record.fill(0);
    // Progress counts the pieces of the Flash and EEPROM packages, which are
    // nearly all of the transfer; their sizes are known before they are built.
    size_t dataPieces = 0;
    for (const SharedRows& rows : {state.job.ProgramFlashData, state.job.ProgramEEPROMData}) {
        const uint64_t size = ShapeOfDataPackage(*rows).PackageSize();
        dataPieces += static_cast<size_t>((size + DownloadLayout::kPieceSize - 1) /
                                          DownloadLayout::kPieceSize);
    }
    PlanBlocks(state, dataPieces);
    for (const uint16_t part : {DownloadPart::Options, DownloadPart::EepromData,
                                DownloadPart::FlashData, DownloadPart::Information}) {
        if (!DownloadPart(state, part, description, record))
            return false;
    }
    return true;
}

bool ProgramManager::DownloadPart(OperationState& state, uint16_t part,
                                  const DeviceDescription& description, DownloadRecordBytes& record)
{
    state.message.clear();
    std::vector<uint8_t> package;
    size_t size = 0;
    switch (part) {
    case DownloadPart::Options:
        state.message += "Options: ";
        size = BuildOptionPackage(state, description, package);
        if (size == 0)
            return false;
        PutLe32(&record[DownloadLayout::kOptionSizeOffset], static_cast<uint32_t>(size));
        return SendDownloadPackage(state, part, package);
    case DownloadPart::EepromData:
    case DownloadPart::FlashData: {
        const bool flash = part == DownloadPart::FlashData;
        state.message += flash ? "Flash: " : "Eeprom: ";
        const RowList& rows = flash ? *state.job.ProgramFlashData : *state.job.ProgramEEPROMData;
        size = BuildPackage(state, rows, flash ? MemoryArea::Flash : MemoryArea::Eeprom,
                            description, package);
        if (size == 0)
            return false;
        PutLe32(
            &record[flash ? DownloadLayout::kFlashSizeOffset : DownloadLayout::kEepromSizeOffset],
            static_cast<uint32_t>(size));
        return SendDownloadPackage(state, part, package);
    }
    default:
        break;
    }
    state.message += "Info: ";
    if (!BuildInfoRecord(state, description, record))
        return false;
    if (!ReadDecimalText(description.core.flashSize)) {
        state.message += "The flash Size error.";
        return false;
    }
    if (!ReadDecimalText(description.core.eepromSize)) {
        state.message += "The EEPROM Size error.";
        return false;
    }
    package.assign(record.begin(), record.end());
    return SendDownloadPackage(state, DownloadPart::Information, package);
}

size_t ProgramManager::BuildPackage(OperationState& state, const RowList& rows, uint16_t area,
                                    const DeviceDescription& description,
                                    std::vector<uint8_t>& package)
{
    const DataPackageShape shape = ShapeOfDataPackage(rows);
    // One segment is never held against the chip; more are, by their last.
    if (shape.segments > 1) {
        uint32_t lastAddress = 0;
        if (!ParseHexText(shape.lastAddress, lastAddress)) {
            state.message += "The package unknow address.";
            return 0;
        }
        const bool flash = area == MemoryArea::Flash;
        const wxString& startText =
            flash ? description.core.flashAddress : description.core.eepromAddress;
        uint32_t start = 0;
        if (!ParseHexText(std::string(startText.Strip(wxString::both).ToUTF8()), start)) {
            state.message += wxString::Format("The %s \"%s\" is not hexadecimal.\n",
                                              flash ? "flash_addr" : "eeprom_addr", startText);
            return 0;
        }
        const std::optional<uint64_t> size =
            ReadDecimalText(flash ? description.core.flashSize : description.core.eepromSize);
        if (!size) {
            state.message += flash ? "The flash Size error." : "The EEPROM Size error.";
            return 0;
        }
        // In 64 bits: an area that ends at 0xFFFFFFFF must not wrap to 0.
        if (uint64_t(start) + *size < uint64_t(lastAddress) + shape.lastLength) {
            const int answer = AskUser(
                [](IEngineWindow& window) {
                    return window.AskOkCancel("Error", kRangeQuestion) ? 1 : 0;
                },
                0);
            if (answer != 1) {
                state.message += kRangeRefused;
                return 0;
            }
        }
    }
    if (!LayOutDataPackage(rows, shape, package, state.message))
        return 0;
    return package.size();
}

size_t ProgramManager::BuildOptionPackage(OperationState& state,
                                          const DeviceDescription& description,
                                          std::vector<uint8_t>& package)
{
    if (!LayOutOptionPackage(state.job.ProgramOptionsData, description, state.job.EncryptEnable,
                             package, state.message))
        return 0;
    return package.size();
}

bool ProgramManager::BuildInfoRecord(OperationState& state, const DeviceDescription& description,
                                     DownloadRecordBytes& record)
{
    return FillInfoRecord(state.job, description, record, state.message);
}

bool ProgramManager::DownloadBlock(OperationState& state, uint16_t part, uint16_t length,
                                   const uint8_t* bytes)
{
    if (!DeviceWrite(CommandCode::Download, part, 0, length, bytes)) {
        state.message += "Failed to Download.\n";
        return false;
    }
    wxString status;
    uint8_t code = 0;
    // The box answers 18 to a piece it took but has more to say about.
    if (!ReadStatus(status, &code) && code != StatusCode::Acceptable) {
        state.message += "Failed to Download." + status;
        return false;
    }
    return true;
}

bool ProgramManager::DownloadEnd(OperationState& state)
{
    if (DeviceWriteEnd(CommandCode::Download))
        return true;
    state.message += "Failed to download End.\n";
    return false;
}

bool ProgramManager::SendDownloadPackage(OperationState& state, uint16_t part,
                                         const std::vector<uint8_t>& package)
{
    if (package.empty())
        return true;
    bool begun = false;
    const bool sent = ForEachPiece(package, [&](uint16_t length, const uint8_t* piece) {
        // Closing stops between pieces.
        if (IsStopping())
            return false;
        begun = true;
        if (!DownloadBlock(state, part, length, piece))
            return false;
        if (part == DownloadPart::FlashData || part == DownloadPart::EepromData)
            BlockDone(state, length);
        return true;
    });
    if (sent)
        return DownloadEnd(state);
    // The box keeps collecting a part until its end marker: a part left open
    // would take the pieces of the next attempt as more of itself and refuse
    // them all. Closed, a half part is dropped and a retry starts clean.
    if (begun)
        DeviceWriteEnd(CommandCode::Download);
    return false;
}

// ---- Firmware update ------------------------------------------------------------------

bool ProgramManager::DoFirmwareUpdate(OperationState& state, const FirmwareSource& source)
{
    state.message.clear();
    wxString path = source.path;
    if (path.empty() || !wxFileExists(path))
        path = source.fallbackPath;
    if (path.empty() || !wxFileExists(path)) {
        state.message = "Firmware File dones't existed.";
        return false;
    }
    // The name says which model the image is for and which version it
    // brings; without both it cannot be checked against the box, nor the
    // box's answer against the image.
    const wxString name = wxFileName(path).GetFullName();
    const std::optional<FirmwareFileName> named = ParseFirmwareFileName(name);
    if (!named) {
        state.message = wxString::Format(
            "Failed to Firmware Update. The file name \"%s\" does not say the programmer model "
            "and the firmware version (<model>-<version>.hex).",
            name);
        return false;
    }
    // Only a whole image goes to the box: a partial firmware may leave it
    // unable to start.
    SharedRows rows;
    if (!LoadImageFile(FIRMWARE_FILE, path, "Failed to load Firmware File.", state, rows))
        return false;
    state.message.clear();
    if (rows.empty()) {
        state.message = "Failed to load Firmware File. The image holds no data.";
        return false;
    }
    std::vector<uint8_t> package;
    if (!LayOutDataPackage(*rows, ShapeOfDataPackage(*rows), package, state.message))
        return false;
    rows = SharedRows();
    // Another model's firmware would leave the box unable to start.
    ProgrammerVersion before{};
    if (!ReadProgrammerVersion(state, before))
        return false;
    const wxString boxModel = VersionTextsFromBytes(before).model;
    if (named->model != boxModel) {
        state.message = wxString::Format(
            "Failed to Firmware Update. The image \"%s\" is made for the model %s; this "
            "programmer is the model %s.",
            name, named->model, boxModel);
        return false;
    }
    if (!SendFirmwarePackage(state, package))
        return false;
    return CheckFirmwareRuns(state, named->version);
}

bool ProgramManager::CheckFirmwareRuns(OperationState& state, const wxString& imageVersion)
{
    // The box says after the end marker whether it took the image. A box
    // that restarts at once may not answer; then its version decides.
    wxString status;
    if (!ReadStatus(status) && !status.empty()) {
        state.message +=
            "Failed to Firmware Update. The programmer did not take the image." + status;
        return false;
    }
    ProgrammerVersion after{};
    bool read = false;
    for (int attempt = 0; attempt < kVersionReadAttempts && !read; ++attempt) {
        if (attempt > 0) {
            // A fresh enumeration finds the box once it runs again.
            EndDeviceSession();
            if (!WaitUnlessStopping(kVersionRetryPause))
                break;
        }
        // The message is written below whatever this attempt appends.
        read = ReadProgrammerVersion(state, after);
    }
    if (!read) {
        state.message = "Failed to Firmware Update. The programmer's version could not be read "
                        "back.";
        return false;
    }
    const wxString running = VersionTextsFromBytes(after).current;
    if (!SameVersion(running, imageVersion)) {
        state.message = wxString::Format(
            "Failed to Firmware Update. The programmer runs version %s, not the image's %s.",
            running, imageVersion);
        return false;
    }
    state.message = wxString::Format("Firmware updated to version %s.", running);
    return true;
}

bool ProgramManager::SendFirmwarePackage(OperationState& state, const std::vector<uint8_t>& package)
{
    // Closing before the first piece leaves the firmware as it is; once a
    // piece is sent, the transfer is finished (each block has its time limit).
    // The mark is set before the check: either this sees the close, or the
    // close sees the mark and tells the user why it waits.
    m_firmwareTransferRunning = true;
    PlanBlocks(state,
               (package.size() + DownloadLayout::kPieceSize - 1) / DownloadLayout::kPieceSize);
    if (IsStopping()) {
        m_firmwareTransferRunning = false;
        return false;
    }
    const bool sent = ForEachPiece(package, [&](uint16_t length, const uint8_t* piece) {
        if (!DeviceWrite(CommandCode::FirmwarePiece, 0, 0, length, piece)) {
            state.message += "Failed to Firmware Update.\n";
            return false;
        }
        wxString status;
        if (!ReadStatus(status)) {
            state.message += "Failed to Firmware Update." + status;
            return false;
        }
        BlockDone(state, length);
        return true;
    });
    bool ended = false;
    if (sent) {
        ended = DeviceWriteEnd(CommandCode::FirmwarePiece);
        if (!ended)
            state.message += "Failed to upload End.\n";
    } else {
        // The box collects an image until its end marker: one left open would
        // take the next attempt's pieces as more of itself. Closed, the half
        // image is dropped, the old firmware runs on and a retry starts clean.
        DeviceWriteEnd(CommandCode::FirmwarePiece);
    }
    m_firmwareTransferRunning = false;
    return ended;
}

// ---- Completions ----------------------------------------------------------------------

void ProgramManager::OnStartDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    ApplyState(state);
    if (m_window)
        m_window->ShowOperationTotals(state.progress.totals);
    Report(ok, ok ? wxString("Successful to download datas.") : state.message);
}

void ProgramManager::OnFirmwareUpdateDone(bool ok, const OperationState& state)
{
    StopProgressPulse();
    ApplyState(state);
    if (m_window)
        m_window->ShowOperationTotals(state.progress.totals);
    Report(ok, state.message);
    UpdateManager::GetInstance().RemoveLeftovers();
}
