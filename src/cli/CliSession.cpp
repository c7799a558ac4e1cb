/*
 * Carries out one command on a programmer box without a real window: it drives a ProgramManager,
 * gives it m_window to report to and pumps an event loop of its own until each request ends. Run
 * opens the log, installs the device link, creates the manager and only then picks the command.
 * Commands that work on a chip prepare the whole job first and connect afterwards. RunEngine
 * returns false only for Ctrl-C; whether a request succeeded is read from m_window. Results of
 * operations go through PrintResult, which feeds both the log and the JSON output.
 */
#include "CliSession.h"

#include "AppPaths.h"
#include "BoxWorkers.h"
#include "ChipSerialNumber.h"
#include "DeviceSetup.h"
#include "HidapiBackend.h"
#include "InterruptWatcher.h"
#include "JobOptionSettings.h"
#include "OneBoxBackend.h"
#include "OptionRows.h"
#include "ProgramManager.h"
#include "UsbMassStorage.h"
#include "catalogue/DeviceCatalogue.h"

#include <json/json.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Narrow(const wxString& text)
{
    return text.utf8_string();
}

wxString Wide(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// An empty path counts as missing, so callers can pass an option that was not given.
bool FileExists(const std::string& path)
{
    return !path.empty() && wxFileName::FileExists(Wide(path));
}

// A job named without a folder is also looked for where the application keeps
// its jobs.
std::string FindJobFile(const std::string& path)
{
    // The path as given comes first. "demo.job" is then tried in the configuration folder,
    // "jobs/demo.job" is not. When neither exists the path comes back unchanged, so the caller's
    // error names what the user typed.
    if (FileExists(path))
        return path;
    const std::string installed = Narrow(GetConfigDir()) + path;
    if (path.find('/') == std::string::npos && FileExists(installed))
        return installed;
    return path;
}

// The catalogue's description stem for a device name, or empty.
wxString CatalogueStem(const wxString& name, wxString& known)
{
    // The match is exact, on the stem or on one of the item's other names, and gives the stem
    // either way. The stems passed on the way collect in `known`; after a failed search it holds
    // the whole catalogue, ready for the error message.
    for (const DeviceList& family : DeviceCatalogue::GetInstance().GetFamilies()) {
        for (const DeviceItem& item : family.items) {
            known += (known.empty() ? "" : ", ") + item.stem;
            if (item.stem == name)
                return item.stem;
            for (const wxString& alias : item.names)
                if (!alias.empty() && alias == name)
                    return item.stem;
        }
    }
    return wxString();
}

} // namespace

// One result object per line on standard output, so a script can read the
// results of a run line by line as the operations finish.
void CliSession::PrintJson(const Json::Value& object)
{
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole object on one line, which the
    // line-by-line output depends on.
    writer["indentation"] = "";
    writer["precision"] = 3;
    writer["precisionType"] = "decimal";
    std::printf("%s\n", Json::writeString(writer, object).c_str());
    // Standard output to a pipe is buffered in blocks, so without the flush a script would see the
    // results late.
    std::fflush(stdout);
}

// wxTheApp must exist by now, since its traits create the event loop. The window keeps reporting
// through m_progress, which is set up before it.
CliSession::CliSession(const CliOptions& options, InterruptWatcher& interrupt)
    : m_options(options), m_interrupt(interrupt), m_progress(stderr, isatty(STDERR_FILENO) != 0),
      m_window(options.yes, m_progress), m_loop(wxTheApp->GetTraits()->CreateEventLoop())
{
    // Workers wake the active loop when they post: it stays active while
    // they run, until the manager has stopped them.
    wxEventLoopBase::SetActive(m_loop.get());
}

CliSession::~CliSession()
{
    // The manager goes first, because stopping its workers still needs the active loop and the
    // installed backend. Only then are those two taken away.
    m_manager.reset();
    InstallHidBackend(nullptr);
    wxEventLoopBase::SetActive(nullptr);
}

int CliSession::Run()
{
    // A log that cannot take the records is found out before any box is
    // touched; listing the boxes records nothing.
    std::string traceError;
    if (m_options.command != "list" && !m_trace.Open(m_options, traceError))
        return UsageError(traceError);
    // Leaves before this process creates a manager or connects: the workers do the operations, one
    // for each serial number.
    if (m_options.box == CliOptions::kEveryBox && m_options.command != "list")
        return RunOnEveryBox();
    if (const int code = PrepareLink(); code != CliExit::kSuccess)
        return code;
    // The serial number reaches the log before the first operation, so that each record names its
    // box.
    if (m_options.command != "list") {
        m_boxSerial = BoxSerialForLog();
        m_trace.SetBoxSerial(m_boxSerial);
    }
    m_manager = std::make_unique<ProgramManager>();
    // Must come before the first request, because the outcome of each request is read back from
    // m_window.
    m_manager->SetWindow(&m_window);
    // The window loads the families at start-up; the engine relies on it.
    DeviceCatalogue::GetInstance().Select("null", wxString());
    // The order of the tests matters only for the last branch, which takes each command not named
    // above it.
    int code = CliExit::kSuccess;
    if (m_options.command == "list")
        code = RunList();
    else if (m_options.command == "identify")
        code = RunIdentify();
    else if (IsDeviceOperation(m_options.command))
        code = RunOperations();
    else if (m_options.command == "firmware")
        code = RunFirmware();
    else if (m_options.command == "auto")
        code = RunAutomatic();
    else
        code = RunJobCommand();
    // StopForInterrupt clears the flag after saving, so an interrupted run is not saved a second
    // time here.
    if (m_touchedBox)
        SaveVirtualState();
    // A board whose record is missing cannot be traced: not a success.
    return code == CliExit::kSuccess && m_trace.Failed() ? CliExit::kFailed : code;
}

int CliSession::UsageError(const std::string& text)
{
    // The progress display writes to standard error too, so it is ended before the message goes
    // there.
    m_progress.End();
    std::fprintf(stderr, "velkprog-cli: %s\n", text.c_str());
    return CliExit::kUsage;
}

// ---- The link ---------------------------------------------------------------------

int CliSession::PrepareLink(bool keepStates)
{
    // The rest of the session sees only m_backend, whether it stands for real USB devices or for
    // the virtual bus. If the virtual boxes cannot be built, no link is installed and the run ends
    // as a usage error.
    if (!m_options.useVirtualBox) {
        m_backend = std::make_shared<HidapiBackend>();
    } else {
        std::string error;
        m_virtualBoxes.emplace();
        if (!m_virtualBoxes->Build(m_options, keepStates, error))
            return UsageError(error);
        m_backend = m_virtualBoxes->Bus();
    }
    // A run for one box sees no other.
    if (!m_options.box.empty() && m_options.box != CliOptions::kEveryBox)
        InstallDeviceLink(std::make_shared<OneBoxBackend>(m_backend, m_options.box));
    else
        InstallDeviceLink(m_backend);
    return CliExit::kSuccess;
}

void CliSession::SaveVirtualState()
{
    // A failed save is reported but does not change the exit code, because the operation itself
    // has already had its result.
    std::string error;
    if (m_virtualBoxes && !m_virtualBoxes->SaveOpened(error))
        std::fprintf(stderr, "velkprog-cli: the virtual chip was not kept: %s\n", error.c_str());
}

// ---- The event loop ---------------------------------------------------------------

bool CliSession::RunEngine(const std::string& name,
                           const std::function<void(ProgramManager&)>& start)
{
    // False means interrupted, either before the start or during the run. True means only that the
    // request ended; the caller still has to ask m_window for errors.
    m_window.BeginOperation(name);
    // CompletedResult and StopForInterrupt measure from this time, so it covers the latest request
    // only.
    m_operationStarted = std::chrono::steady_clock::now();
    // Ctrl-C between two operations: the next one does not begin.
    if (m_interrupt.Requested())
        return false;
    start(*m_manager);
    // Every request's completion stops the pulse its start began.
    for (;;) {
        // Events are handled first, then completion is tested, then Ctrl-C. A request that has
        // just finished therefore counts as finished even when Ctrl-C arrived in the same round.
        wxTheApp->ProcessPendingEvents();
        if (!m_manager->IsPulseRunning())
            return true;
        if (m_interrupt.Requested())
            return false;
        // Waits at most 5 ms for an event, which bounds how long a Ctrl-C or a completion can go
        // unnoticed while the loop is idle.
        m_loop->DispatchTimeout(5);
    }
}

int CliSession::StopForInterrupt(const std::string& name)
{
    m_progress.End();
    // Shutdown lets the running request end: the block loops stop at the next
    // block and the operation leaves program mode on its way out.
    m_manager->Shutdown();
    // The interrupted operation still gets a result, with the bytes done so far and the time
    // spent, so it appears in the log and in the JSON output like one that ran to its end.
    Result result;
    result.operation = name;
    result.message = "Interrupted.";
    result.bytes = m_window.LastProgress().bytesDone;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_operationStarted)
            .count();
    std::fprintf(stderr, "Interrupted: %s stopped after the current block.\n", name.c_str());
    PrintResult(result);
    if (m_touchedBox)
        SaveVirtualState();
    // Tells Run that the state is already saved.
    m_touchedBox = false;
    return CliExit::kInterrupted;
}

// ---- Results ----------------------------------------------------------------------

void CliSession::PrintResult(const Result& result)
{
    // Kept for RunOperations, which hands it to the serial number as the reason of the failure. A
    // later failure replaces an earlier one.
    if (!result.ok)
        m_lastFailure = result.operation + ": " + result.message;
    // The log gets its record before the test for JSON, so a plain text run is traced as well.
    m_trace.Record(result.operation, result.ok, result.message, result.seconds);
    if (!m_options.json)
        return;
    Json::Value object;
    object["box"] = m_boxSerial;
    // The key is present only when this run has a serial number for the chip.
    if (m_serial && m_serial->Number())
        object["serialNumber"] = Json::UInt64(*m_serial->Number());
    object["target"] = m_manager ? Narrow(m_manager->TargetId()) : std::string();
    object["operation"] = result.operation;
    object["ok"] = result.ok;
    object["message"] = result.message;
    object["bytes"] = Json::UInt64(result.bytes);
    object["seconds"] = result.seconds;
    // After a verify without differences "firstDifference" is null; without a verify the key is
    // absent. An address such as 0x1A4 is written as "0x000001A4", ten characters and the
    // terminator, which fit the buffer.
    if (result.totals && result.totals->verified) {
        char address[16];
        if (result.totals->firstDifference) {
            std::snprintf(address, sizeof address, "0x%08X", *result.totals->firstDifference);
            object["firstDifference"] = address;
        } else {
            object["firstDifference"] = Json::Value();
        }
        object["differingBytes"] = Json::UInt64(result.totals->differingBytes);
    }
    // Added last, so an extra value replaces a standard one of the same name.
    for (const auto& [key, value] : result.extra)
        object[key] = value;
    PrintJson(object);
}

CliSession::Result CliSession::CompletedResult(const std::string& name) const
{
    // Valid only right after RunEngine returned true, since everything here is read from the
    // window's state for the latest request.
    Result result;
    result.operation = name;
    // A question answered Cancel leaves the operation undone: not a success.
    result.ok = !m_window.AnyError() && !m_window.Declined();
    result.message = m_window.Message();
    // The totals and the last progress report can differ, so the larger count is taken: 0 in the
    // totals and 4096 in the progress give 4096.
    result.bytes =
        std::max(m_window.Totals().progress.bytesDone, m_window.LastProgress().bytesDone);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_operationStarted)
            .count();
    // Points into m_window instead of copying, so the result has to be printed before the next
    // request begins.
    result.totals = &m_window.Totals();
    return result;
}

// ---- Commands ---------------------------------------------------------------------

int CliSession::RunList()
{
    // Asks m_backend itself and not the installed link, so the search sees each box even when
    // --box names one; the loop filters afterwards.
    const std::vector<HidDeviceInfo> boxes =
        m_backend->Find(UsbMassStorage::kVendorId, UsbMassStorage::kProductId);
    bool anyOpens = false;
    for (const HidDeviceInfo& box : boxes) {
        if (!m_options.box.empty() && m_options.box != CliOptions::kEveryBox &&
            box.serialNumber != m_options.box)
            continue;
        // Only tests whether the box opens. A box that does not is still listed, without a target.
        const bool opens = m_backend->Open(box.path) != nullptr;
        anyOpens = anyOpens || opens;
        // Only a box told apart by its serial number, or the only one, can be
        // asked which target it sees.
        std::string target;
        if (opens && (!box.serialNumber.empty() || boxes.size() == 1))
            target = IdentifyBox(box.serialNumber);
        if (m_interrupt.Requested())
            return StopForInterrupt("list");
        if (m_options.json) {
            Json::Value entry;
            entry["box"] = box.serialNumber;
            entry["target"] = target;
            entry["path"] = box.path;
            entry["canOpen"] = opens;
            PrintJson(entry);
            continue;
        }
        // Missing values become "-", so each line keeps its four columns separated by tabs.
        std::printf("%s\t%s\t%s\t%s\n", box.serialNumber.empty() ? "-" : box.serialNumber.c_str(),
                    target.empty() ? "-" : target.c_str(), box.path.c_str(),
                    opens ? "can be opened" : "cannot be opened (no permission)");
    }
    if (boxes.empty())
        std::fprintf(stderr, "%s\n", ProgramManager::kNoBoxHint);
    else if (!anyOpens)
        std::fprintf(stderr, "%s\n", ProgramManager::kOpenRefusedHint);
    std::fflush(stdout);
    return boxes.empty() ? CliExit::kNoBox : CliExit::kSuccess;
}

// Replaces the installed link with one that sees only this box, so that the connect cannot reach
// another. Without a serial number the whole bus is installed, which is clear only while a single
// box is attached. The link stays as it is set here until the next call.
std::string CliSession::IdentifyBox(const std::string& serial)
{
    if (serial.empty())
        InstallDeviceLink(m_backend);
    else
        InstallDeviceLink(std::make_shared<OneBoxBackend>(m_backend, serial));
    const bool ran = RunEngine("connect", [](ProgramManager& manager) { manager.StartConnect(); });
    // A failed identification keeps the last target: it says nothing here.
    return ran && !m_window.AnyError() ? Narrow(m_manager->TargetId()) : std::string();
}

int CliSession::RunOnEveryBox()
{
    if (const int code = PrepareLink(false); code != CliExit::kSuccess)
        return code;
    // Keeps the order in which the boxes were found. Boxes with the numbers A, none, A and B give
    // A and B, with a message for each one left out.
    std::vector<std::string> serials;
    for (const HidDeviceInfo& box :
         m_backend->Find(UsbMassStorage::kVendorId, UsbMassStorage::kProductId)) {
        // A worker is told its box by serial number, so a box without one cannot be given to a
        // worker.
        if (box.serialNumber.empty()) {
            std::fprintf(stderr,
                         "velkprog-cli: the box at %s has no serial number and is left out\n",
                         box.path.c_str());
            continue;
        }
        if (std::find(serials.begin(), serials.end(), box.serialNumber) != serials.end()) {
            std::fprintf(stderr,
                         "velkprog-cli: two boxes have the serial number %s; it runs once\n",
                         box.serialNumber.c_str());
            continue;
        }
        serials.push_back(box.serialNumber);
    }
    // The workers build boxes of their own; this process needs no bus.
    InstallHidBackend(nullptr);
    // Both are released before the workers start, so this process holds no box that a worker has
    // to open.
    m_backend.reset();
    m_virtualBoxes.reset();
    if (serials.empty()) {
        std::fprintf(stderr, "%s\n%s\n", kConnectFailedText, ProgramManager::kNoBoxHint);
        return CliExit::kNoBox;
    }
    // A box whose worker was lost has no record of its own: this one stands
    // for it, so the log holds a result for every box.
    auto recordLost = [this](const std::string& box, const std::string& why, double seconds) {
        // One log object serves all the lost boxes, so the serial number is set again before each
        // record.
        m_trace.SetBoxSerial(box);
        m_trace.Record(m_options.command, false, why, seconds);
    };
    return BoxWorkers(m_options, m_interrupt, recordLost).Run(serials);
}

int CliSession::Connect()
{
    // Set before the request, so that a connect that fails or is interrupted still has its virtual
    // state saved.
    m_touchedBox = true;
    if (!RunEngine("connect", [](ProgramManager& manager) { manager.StartConnect(); }))
        return StopForInterrupt("connect");
    // Handed over before the error test, so the record of a failed connect is written after it.
    m_trace.SetTargetId(Narrow(m_manager->TargetId()));
    if (!m_window.AnyError())
        return CliExit::kSuccess;
    // Only a failed connect is reported. A good one prints nothing, and the operation that follows
    // has its own result.
    Result result;
    result.operation = "connect";
    result.message = m_window.Message();
    PrintResult(result);
    // Tests whether the message starts with the connect failure text, whatever follows it. Such a
    // message means no usable box and gives 3; a different error gives 1.
    return m_window.Message().rfind(kConnectFailedText, 0) == 0 ? CliExit::kNoBox
                                                                : CliExit::kFailed;
}

int CliSession::RunIdentify()
{
    // Taken here because RunEngine restarts its own clock with each request, and this time is to
    // cover the connect and the reading of the version.
    const auto started = std::chrono::steady_clock::now();
    if (const int code = Connect(); code != CliExit::kSuccess)
        return code;
    const wxString target = m_manager->TargetId();
    const wxString device = ProgramManager::DeviceNameForTarget(target);
    std::string version;
    const bool versionRead = ReadProgrammerVersion(version);
    // Tested before anything is recorded, so an interrupted read of the version is logged as
    // interrupted and not as a failed identify.
    if (m_interrupt.Requested())
        return StopForInterrupt("identify");
    m_trace.SetDevice(Narrow(device));
    // Recorded directly, since the output below has fields of its own and does not go through
    // PrintResult.
    m_trace.Record(
        "identify", versionRead, "Programmer: " + version,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (m_options.json) {
        Json::Value object;
        object["operation"] = "identify";
        object["ok"] = versionRead;
        object["target"] = Narrow(target);
        object["device"] = Narrow(device);
        object["programmer"] = version;
        PrintJson(object);
    } else {
        std::printf("Target: %s\nDevice: %s\nProgrammer: %s\n", target.utf8_str().data(),
                    device.utf8_str().data(), version.c_str());
    }
    std::fflush(stdout);
    // Target and device are printed even when the version could not be read, but the run then
    // counts as failed.
    return versionRead ? CliExit::kSuccess : CliExit::kFailed;
}

// The job is prepared first and the serial number second, so a bad file or name uses up no number.
// Without a wanted serial number the run goes straight to the box.
int CliSession::RunOperations()
{
    if (const int code = PrepareJob(); code != CliExit::kSuccess)
        return code;
    if (!m_options.serial.wanted)
        return RunOperationsOnBox();
    if (const int code = PrepareSerialNumber(); code != CliExit::kSuccess)
        return code;
    const int code = RunOperationsOnBox();
    // Every way out after the number was taken tells the log how the chip
    // went; only a run that programmed and checked everything succeeded.
    m_serial->Finish(code == CliExit::kSuccess,
                     code == CliExit::kSuccess ? std::string("Programmed.") : m_lastFailure);
    return code;
}

int CliSession::RunOperationsOnBox()
{
    if (const int code = Connect(); code != CliExit::kSuccess)
        return code;
    // The first failure ends the list. With erase, program and verify, a failed program means
    // verify does not run, and its code becomes the code of the run.
    for (const std::string& operation : m_options.operations) {
        const int code = RunOperation(operation);
        if (code != CliExit::kSuccess)
            return code;
    }
    return CliExit::kSuccess;
}

int CliSession::RunOperation(const std::string& name)
{
    static const std::pair<const char*, void (ProgramManager::*)()> kStarts[] = {
        {"blank", &ProgramManager::StartBlankCheck},
        {"erase", &ProgramManager::StartErase},
        {"program", &ProgramManager::StartProgram},
        {"verify", &ProgramManager::StartVerify},
    };
    void (ProgramManager::*start)() = nullptr;
    // Maps the word of the command line to the manager's start method. A name outside the table
    // leaves `start` null and ends as a usage error.
    for (const auto& [word, function] : kStarts)
        if (name == word)
            start = function;
    if (!start)
        return UsageError("unknown operation " + name);
    if (!RunEngine(name, [start](ProgramManager& manager) { (manager.*start)(); }))
        return StopForInterrupt(name);
    const Result result = CompletedResult(name);
    const OperationTotals& totals = m_window.Totals();
    // Goes to standard error, so that standard output holds nothing but the result objects under
    // --json.
    if (totals.verified && totals.firstDifference)
        std::fprintf(stderr, "First difference at 0x%08X; %llu bytes differ.\n",
                     *totals.firstDifference,
                     static_cast<unsigned long long>(totals.differingBytes));
    PrintResult(result);
    return result.ok ? CliExit::kSuccess : CliExit::kFailed;
}

// ---- The job ----------------------------------------------------------------------

int CliSession::PrepareJob()
{
    // Everything the command line names must be usable before the box is
    // touched: a bad file or name ends the run with nothing done.
    if (!m_options.jobPath.empty()) {
        // The path found replaces the one typed, so the log and the load below work with the same
        // file.
        m_options.jobPath = FindJobFile(m_options.jobPath);
        if (!FileExists(m_options.jobPath))
            return UsageError("the job file \"" + m_options.jobPath + "\" does not exist");
    }
    for (const std::string* image : {&m_options.flashPath, &m_options.eepromPath})
        if (!image->empty() && !FileExists(*image))
            return UsageError("the image file \"" + *image + "\" does not exist");
    std::string traceError;
    if (!m_trace.SetJob(m_options.jobPath, m_options.flashPath, m_options.eepromPath, traceError))
        return UsageError(traceError);
    const bool fromJob = !m_options.jobPath.empty();
    if (fromJob) {
        const wxString path = Wide(m_options.jobPath);
        // Capturing the local path by reference is fine here, since RunEngine calls the function
        // before it returns.
        if (!RunEngine("load",
                       [&](ProgramManager& manager) { manager.StartLoadProgramConfig(path); }))
            return StopForInterrupt("load");
        if (m_window.AnyError())
            return UsageError("the job file \"" + m_options.jobPath + "\" cannot be used");
    }
    // The order of these steps counts. Selecting the device rebuilds the option rows that the
    // option settings then change, and the sector choice reads the EEPROM selection that
    // ApplyMemorySelection makes.
    if (const int code = SelectJobDevice(fromJob); code != CliExit::kSuccess)
        return code;
    if (const int code = LoadImages(); code != CliExit::kSuccess)
        return code;
    if (const int code = ApplyOptionSettings(); code != CliExit::kSuccess)
        return code;
    ApplyMemorySelection();
    return ApplySectorChoice();
}

int CliSession::ApplySectorChoice()
{
    ProgramConfigRecord& job = m_manager->Config();
    if (m_options.sectors.empty()) {
        // The window asks which sectors a job that erases sectors is to
        // erase; here they have to be named before the box is touched.
        const std::vector<std::string>& operations = m_options.operations;
        // Either the command line lists "erase", or "auto" runs without a list and so follows the
        // job, which erases unless its type is None.
        const bool erases =
            std::find(operations.begin(), operations.end(), "erase") != operations.end() ||
            (m_options.command == "auto" && operations.empty() && job.EraseType != EraseMode::None);
        // All three conditions are needed: a job with the sector type but without the EEPROM
        // selected has no sectors to name.
        if (erases && job.MemorySelectEEPROM && job.EraseType == EraseMode::Sectors)
            return UsageError("the job erases NVR sectors: name them with --sectors NAME,...");
        return CliExit::kSuccess;
    }
    // Reached only when --memory was given without "eeprom", because sectors alone make
    // ApplyMemorySelection select the EEPROM.
    if (!job.MemorySelectEEPROM)
        return UsageError("--sectors erases EEPROM sectors, and --memory leaves the EEPROM out");
    const std::vector<DeviceNVR>& areas = m_manager->CurrentDeviceDescription().nvrAreas;
    std::vector<wxString> chosen;
    for (const std::string& name : m_options.sectors) {
        // Sector names have to match the device's own exactly, upper and lower case included.
        const auto found = std::find_if(areas.begin(), areas.end(), [&](const DeviceNVR& area) {
            return area.name == Wide(name);
        });
        if (found == areas.end()) {
            std::string known;
            for (const DeviceNVR& area : areas)
                known += (known.empty() ? "" : ", ") + Narrow(area.name);
            return UsageError("no NVR sector \"" + name + "\" on " + job.MemoryDeviceName +
                              "; it has: " + (known.empty() ? "none" : known));
        }
        chosen.push_back(found->name);
    }
    // Changed only after all the names were found, so an unknown sector leaves the job's erase
    // type as it was.
    job.EraseType = EraseMode::Sectors;
    m_manager->SetChosenSectors(std::move(chosen));
    return CliExit::kSuccess;
}

int CliSession::SelectJobDevice(bool fromJob)
{
    // A reference to the manager's own record, so changes to it take effect in the engine without
    // being handed back.
    ProgramConfigRecord& job = m_manager->Config();
    // A device named on the command line goes before the one in the job.
    const wxString asked =
        m_options.deviceName.empty() ? Wide(job.MemoryDeviceName) : Wide(m_options.deviceName);
    wxString known;
    const wxString stem = CatalogueStem(asked, known);
    if (stem.empty())
        return UsageError("unknown device \"" + Narrow(asked) +
                          "\"; the catalogue has: " + Narrow(known));
    // Compared before SelectDevice is called, while the record still holds the name from the job.
    // It is the stem that counts, so another name of the same device keeps the job's option values
    // too.
    const bool sameDevice = fromJob && Narrow(stem) == job.MemoryDeviceName;
    m_manager->SelectDevice(stem);
    m_trace.SetDevice(Narrow(stem));
    // A new device gets its own option rows, as choosing it in the window does;
    // the job's own device keeps the job's values.
    job.ProgramOptionsData = RebuildOptionRows(m_manager->CurrentDeviceDescription(),
                                               job.ProgramOptionsData, sameDevice);
    return CliExit::kSuccess;
}

int CliSession::LoadImages()
{
    struct Image {
        const std::string& path;
        void (ProgramManager::*start)(const wxString&);
    };
    // Flash comes first, then EEPROM. Each is a request of its own, and the first one that fails
    // ends the preparation.
    const Image images[] = {{m_options.flashPath, &ProgramManager::StartLoadFlashFile},
                            {m_options.eepromPath, &ProgramManager::StartLoadEepromFile}};
    for (const Image& image : images) {
        if (image.path.empty())
            continue;
        const wxString path = Wide(image.path);
        if (!RunEngine("load", [&](ProgramManager& manager) { (manager.*image.start)(path); }))
            return StopForInterrupt("load");
        if (m_window.AnyError())
            return UsageError("the image file \"" + image.path + "\" cannot be used");
    }
    return CliExit::kSuccess;
}

int CliSession::ApplyOptionSettings()
{
    if (m_options.optionSettings.empty())
        return CliExit::kSuccess;
    std::string error;
    // Works on the rows SelectJobDevice has just rebuilt, so the settings given here override the
    // values the job brought along.
    if (!ApplyJobOptionSettings(m_manager->CurrentDeviceDescription(), m_options.optionSettings,
                                m_manager->Config().ProgramOptionsData, error))
        return UsageError(error);
    return CliExit::kSuccess;
}

void CliSession::ApplyMemorySelection()
{
    ProgramConfigRecord& job = m_manager->Config();
    const std::vector<std::string>& memories = m_options.memories;
    auto named = [&](const char* memory) {
        return std::find(memories.begin(), memories.end(), memory) != memories.end();
    };
    // An explicit list decides alone: with only "flash" named, the EEPROM stays out even if an
    // EEPROM image or the job would select it.
    if (!memories.empty()) {
        job.MemorySelectFlash = named("flash");
        job.MemorySelectEEPROM = named("eeprom");
        job.MemorySelectOptions = named("options");
        return;
    }
    const bool flash = !m_options.flashPath.empty();
    // Sectors to erase are EEPROM given to work on.
    const bool eeprom = !m_options.eepromPath.empty() || !m_options.sectors.empty();
    const bool options = !m_options.optionSettings.empty();
    if (!m_options.jobPath.empty()) {
        // The job's own selection, and whatever was given data here.
        job.MemorySelectFlash = job.MemorySelectFlash || flash;
        job.MemorySelectEEPROM = job.MemorySelectEEPROM || eeprom;
        job.MemorySelectOptions = job.MemorySelectOptions || options;
        return;
    }
    // Without a job, flash is the default when nothing else was given. No files at all selects
    // flash, an EEPROM image alone selects only the EEPROM, and both images select both.
    job.MemorySelectFlash = flash || (!eeprom && !options);
    job.MemorySelectEEPROM = eeprom;
    job.MemorySelectOptions = options;
}
