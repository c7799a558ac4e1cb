// The command line's read-back, single-byte, protection, clearing and version
// commands: each one engine operation after the job and the connection.

#include "CliSession.h"

#include "FirmwareFileChoice.h"
#include "InterruptWatcher.h"
#include "ProgramManager.h"
#include "ReadBackState.h"
#include "SingleAddressDialog.h"
#include "UpdateManager.h"
#include "rows/ImageFileWriter.h"
#include "rows/ImageFormats.h"

#include <wx/app.h>
#include <wx/filename.h>

#include <cstdio>

namespace {

// The memory operate dialog's two fields, as the command line fills them.
class CliSingleAddress : public ISingleAddressDialog {
public:
    CliSingleAddress(const std::string& address, const std::string& value)
        : m_address(wxString::FromUTF8(address)), m_value(wxString::FromUTF8(value))
    {
    }
    wxString GetAddressText() const override { return m_address; }
    wxString GetValueText() const override { return m_value; }
    // The engine answers a single-byte read through this setter, so after the operation
    // RunSingleByte finds the byte's text in GetValueText.
    void SetValueText(const wxString& text) override { m_value = text; }

private:
    wxString m_address;
    wxString m_value;
};

// Option rows read back as one-byte runs at their addresses.
std::vector<MemorySegment> SegmentsOfOptions(const std::vector<ShapeData>& rows)
{
    // Rows without bytes, or whose address or first byte does not parse as hexadecimal, are left
    // out without an error. Only the first byte of a row counts. A row with address "1F" and first
    // byte "A5" becomes the segment {0x1F, {0xA5}}.
    std::vector<MemorySegment> segments;
    for (const ShapeData& row : rows) {
        uint32_t address = 0;
        uint32_t value = 0;
        if (row.bytes.empty() || !wxString::FromUTF8(row.address).ToUInt(&address, 16) ||
            !wxString::FromUTF8(row.bytes.front().str()).ToUInt(&value, 16))
            continue;
        segments.push_back({address, {static_cast<uint8_t>(value)}});
    }
    return segments;
}

} // namespace

// Runs one job command in a fixed order: prepare the job, check the arguments of a read, connect,
// then hand over to the command's own method. The NVR check needs the device description, so it
// cannot come before PrepareJob.
int CliSession::RunJobCommand()
{
    if (const int code = PrepareJob(); code != CliExit::kSuccess)
        return code;
    // Refused before the box is touched: a read to a file that cannot be
    // chosen, or an NVR area the device does not have.
    if (m_options.command == "read") {
        // RunRead dereferences the result of ImageFileFormatNamed without testing it, and relies
        // on an unknown name having been turned away here.
        if (!m_options.format.empty() && !ImageFileFormatNamed(m_options.format))
            return UsageError("--format takes hex, bin or srec");
        // A file named as a format that is only read (ELF) would hold raw
        // bytes that read back as no image at all.
        const ImageFormat* named =
            ImageFormatForExtension(wxFileName(wxString::FromUTF8(m_options.outputPath)).GetExt());
        // An explicit --format overrides the extension, so this applies only without one. An
        // extension that matches no known format gives null and passes.
        if (m_options.format.empty() && named != nullptr && !named->writer)
            return UsageError(std::string(named->name) +
                              " files are only read: name the file .hex, .srec or .bin, or give "
                              "--format");
        // rfind with position 0 is a prefix test: "nvr:ABC" matches and leaves "ABC" as the area
        // name, while "xnvr:ABC" does not match.
        if (m_options.area.rfind("nvr:", 0) == 0) {
            const wxString name = wxString::FromUTF8(m_options.area.substr(4));
            bool known = false;
            std::string names;
            for (const DeviceNVR& nvr : m_manager->CurrentDeviceDescription().nvrAreas) {
                // The loop goes on after a match because it also collects the names, which the
                // error below lists for the user.
                known = known || nvr.name == name;
                names += (names.empty() ? "" : ", ") + nvr.name.utf8_string();
            }
            if (!known)
                return UsageError("the device has no NVR area \"" + name.utf8_string() + "\"" +
                                  (names.empty() ? std::string() : "; it has " + names));
        }
    }
    if (const int code = Connect(); code != CliExit::kSuccess)
        return code;
    if (m_options.command == "read")
        return RunRead();
    if (m_options.command == "read-byte")
        return RunSingleByte(false);
    if (m_options.command == "write-byte")
        return RunSingleByte(true);
    if (m_options.command == "protect")
        return RunProtect();
    if (m_options.command == "download")
        return RunDownload();
    // Any command not matched above ends in a clear, so a new job command needs its own test
    // before this line.
    return RunClear();
}

int CliSession::RunDownload()
{
    // RunEngine returns false only for Ctrl-C. An operation that ran and failed still returns
    // true, and its failure shows in result.ok.
    if (!RunEngine("download", [](ProgramManager& manager) { manager.StartSequence(); }))
        return StopForInterrupt("download");
    const Result result = CompletedResult("download");
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

// Sends a firmware image after three kinds of checks: the file and its name, then the image's
// entry in the log, then the model the connected box reports. The first two end the run before
// Connect.
int CliSession::RunFirmware()
{
    wxFileName image(wxString::FromUTF8(m_options.firmwarePath));
    if (!image.FileExists())
        return UsageError("the firmware file \"" + m_options.firmwarePath + "\" does not exist");
    if (!image.MakeAbsolute())
        return UsageError("the firmware file \"" + m_options.firmwarePath +
                          "\" has no absolute path");
    const std::optional<FirmwareFileName> named = ParseFirmwareFileName(image.GetFullName());
    if (!named)
        return UsageError("the firmware file name \"" + image.GetFullName().utf8_string() +
                          "\" does not say the programmer model and the firmware version "
                          "(<model>-<version>.hex)");
    UpdateManager::GetInstance().SetFirmwarePath(image.GetFullPath());
    std::string traceError;
    if (!m_trace.AddImage("Firmware", m_options.firmwarePath, traceError))
        return UsageError(traceError);
    if (const int code = Connect(); code != CliExit::kSuccess)
        return code;
    // The box names its model before anything is sent: another model's image
    // would leave it unable to start.
    ProgrammerVersion version{};
    std::string problem;
    if (!ReadProgrammerVersionBytes(version, problem)) {
        // A false return covers both Ctrl-C and an unreadable version, so the interrupt is tested
        // first; otherwise a Ctrl-C would be reported as a refused image.
        if (m_interrupt.Requested())
            return StopForInterrupt("firmware");
        return RefuseFirmware("the programmer's version could not be read: " + problem);
    }
    const wxString model = VersionTextsFromBytes(version).model;
    // The match is exact, and only the model is compared. The version in the file name plays no
    // part here, so an older image for the same model goes through.
    if (named->model != model)
        return RefuseFirmware("the image \"" + image.GetFullName().utf8_string() +
                              "\" is made for the model " + named->model.utf8_string() +
                              "; this programmer is the model " + model.utf8_string());
    if (!RunEngine("firmware", [](ProgramManager& manager) { manager.StartFirmwareUpdate(); }))
        return StopForInterrupt("firmware");
    const Result result = CompletedResult("firmware");
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

int CliSession::RefuseFirmware(const std::string& why)
{
    m_progress.End();
    std::fprintf(stderr, "velkprog-cli: firmware: %s; nothing was sent.\n", why.c_str());
    // Built by hand, because the operation that completed last is the version read, not a firmware
    // update. ok keeps its default of false.
    Result result;
    result.operation = "firmware";
    result.message = why;
    PrintResult(result);
    return CliExit::kFailed;
}

int CliSession::RunRead()
{
    const std::string& area = m_options.area;
    // Flash is the fallback: any area text that is not matched below is read as Flash.
    int unit = MemoryUnit::Flash;
    wxString nvrName;
    if (area == "eeprom") {
        unit = MemoryUnit::Eeprom;
    } else if (area == "options") {
        unit = MemoryUnit::Options;
    } else if (area.rfind("nvr:", 0) == 0) {
        // An NVR area is read as the EEPROM unit plus an area name, so its bytes are later taken
        // from the job's EEPROM rows. A plain EEPROM read leaves the name empty.
        unit = MemoryUnit::Eeprom;
        nvrName = wxString::FromUTF8(area.substr(4));
    }
    m_manager->SetSelectedMemoryUnit(unit);
    // Set for every area, even when empty, so that no NVR name chosen earlier applies to this
    // read.
    m_manager->SetSelectedNvrAreaName(nvrName);
    if (!RunEngine("read", [](ProgramManager& manager) { manager.StartReadMemUnit(); }))
        return StopForInterrupt("read");
    Result result = CompletedResult("read");
    // Added before the success test, so a failed read names its intended file too.
    result.extra.push_back({"file", m_options.outputPath});
    if (!result.ok) {
        PrintResult(result);
        return CliExit::kFailed;
    }
    // The engine leaves what it read in the job's rows, so they are turned into segments only
    // after the operation has completed.
    const ProgramConfigRecord& job = m_manager->Config();
    const std::vector<MemorySegment> segments =
        unit == MemoryUnit::Options  ? SegmentsOfOptions(job.ProgramOptionsData)
        : unit == MemoryUnit::Eeprom ? SegmentsOfRows(*job.ProgramEEPROMData)
                                     : SegmentsOfRows(*job.ProgramFlashData);
    const ImageFileFormat format = m_options.format.empty()
                                       ? ImageFileFormatForPath(m_options.outputPath)
                                       : *ImageFileFormatNamed(m_options.format);
    std::string error;
    // The chip was read, but without its file the command has failed: the result is changed to
    // failed before it is printed, and the exit code comes from UsageError.
    if (!WriteImageFile(m_options.outputPath, format, segments, error)) {
        result.ok = false;
        result.message += error;
        PrintResult(result);
        return UsageError(error);
    }
    PrintResult(result);
    return CliExit::kSuccess;
}

int CliSession::RunSingleByte(bool write)
{
    const char* name = write ? "write-byte" : "read-byte";
    // The engine holds the dialog weakly; this is the only strong reference.
    auto dialog = std::make_shared<CliSingleAddress>(m_options.address, m_options.value);
    const SingleAddressDialogLink link = dialog;
    // The lambda captures locals by reference, which works because RunEngine runs the event loop
    // here until the operation completes.
    const bool done = RunEngine(name, [&](ProgramManager& manager) {
        if (write)
            manager.StartWriteSingleAddr(link);
        else
            manager.StartReadSignalAddr(link);
    });
    if (!done)
        return StopForInterrupt(name);
    Result result = CompletedResult(name);
    if (!write && result.ok) {
        // The prefix is added here: the text "3F" is reported as "0x3F".
        const std::string value = "0x" + dialog->GetValueText().utf8_string();
        result.extra.push_back({"value", value});
        // With JSON output the value travels only in the result's extra fields, since a bare line
        // would break the one object per line on standard output.
        if (!m_options.json)
            std::printf("%s\n", value.c_str());
        std::fflush(stdout);
    }
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

int CliSession::RunProtect()
{
    if (!RunEngine("protect", [](ProgramManager& manager) { manager.EncryptChip(); }))
        return StopForInterrupt("protect");
    // Only the message is adjusted below. ok stays as the engine gave it, so the exit code does
    // not depend on the wording.
    Result result = CompletedResult("protect");
    // A protection carried out writes no line of its own.
    if (result.ok && result.message.empty())
        result.message = "Protected.";
    else if (m_window.Declined())
        result.message = "Not protected: the question was answered No.";
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

int CliSession::RunClear()
{
    if (!RunEngine("clear", [](ProgramManager& manager) { manager.StartClearTarget(); }))
        return StopForInterrupt("clear");
    const Result result = CompletedResult("clear");
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

bool CliSession::ReadProgrammerVersionBytes(ProgrammerVersion& version, std::string& problem)
{
    // Starts as false, so a run that ends before the callback is called counts as unread; problem
    // then stays as the caller passed it.
    bool ok = false;
    const bool done = RunEngine("version", [&](ProgramManager& manager) {
        // The callback writes through references to this call's ok and to the caller's version and
        // problem, so it has to run before this method returns.
        manager.StartReadProgrammerVersion(
            [&](bool read, const ProgrammerVersion& answer, const wxString& message) {
                ok = read;
                version = answer;
                if (!read)
                    problem = message.utf8_string();
            });
    });
    // The log gets a firmware version only from a completed, successful read. During RunFirmware
    // that is the version the box had before the update.
    if (done && ok)
        m_trace.SetFirmwareVersion(VersionTextsFromBytes(version).current.utf8_string());
    return done && ok;
}

// Fills text in both cases, with the version and model or with the reason in brackets, so a caller
// can show it whatever the return value.
bool CliSession::ReadProgrammerVersion(std::string& text)
{
    ProgrammerVersion version{};
    std::string problem;
    if (!ReadProgrammerVersionBytes(version, problem)) {
        text = "not readable (" + problem + ")";
        return false;
    }
    // As the window and the firmware file names write them, so the model
    // shown here is the one an image's name must carry.
    const ProgrammerVersionTexts texts = VersionTextsFromBytes(version);
    text = "version " + texts.current.utf8_string() + ", model " + texts.model.utf8_string();
    return true;
}
