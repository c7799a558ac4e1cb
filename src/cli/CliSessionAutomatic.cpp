// auto: a production line's station on the command line. The engine's
// automatic mode watches the socket and runs the job's operations on each
// board placed; this run counts the boards, gives each its serial number,
// records and prints each verdict, and ends after --count boards, on Ctrl-C
// after the board in progress, or when its box is unplugged.

#include "ChipSerialNumber.h"
#include "CliSession.h"
#include "InterruptWatcher.h"
#include "ProgramManager.h"
#include "UsbMassStorage.h"

#include <json/json.h>

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <cstdio>

namespace {

using Phase = AutomaticStatus::Phase;
using Clock = std::chrono::steady_clock;

bool Names(const std::vector<std::string>& operations, const char* name)
{
    return std::find(operations.begin(), operations.end(), name) != operations.end();
}

} // namespace

int CliSession::RunAutomatic()
{
    if (const int code = PrepareJob(); code != CliExit::kSuccess)
        return code;
    if (const int code = ChooseBoardSteps(); code != CliExit::kSuccess)
        return code;
    if (m_options.serial.wanted) {
        if (!m_manager->Config().Programming)
            return UsageError("--serial-address goes with program, and the job does not program");
        if (const int code = PlanSerialNumber(); code != CliExit::kSuccess)
            return code;
    }
    if (!BoxOnBus()) {
        std::fprintf(stderr, "%s\n%s\n", kConnectFailedText, ProgramManager::kNoBoxHint);
        return CliExit::kNoBox;
    }
    if (m_interrupt.BoardStopRequested() || m_interrupt.Requested())
        return CliExit::kInterrupted;
    m_touchedBox = true;
    m_window.ListenToAutomatic(
        [this](bool placed, const std::string& targetId) { OnBoardPresence(placed, targetId); },
        [this](const AutomaticStatus& status) { OnAutomaticStatus(status); });
    m_manager->SetOperationRecorder(&m_boardSteps);
    const bool started = m_manager->StartAutomatic();
    if (started)
        WatchBoards();
    m_manager->SetOperationRecorder(nullptr);
    m_window.ListenToAutomatic({}, {});
    if (!started)
        return CliExit::kFailed;
    std::fprintf(stderr, "%u board%s on %s: %u passed, %u failed.\n", m_automatic.boards,
                 m_automatic.boards == 1 ? "" : "s", m_boxSerial.c_str(), m_automatic.passed,
                 m_automatic.failed);
    return AutomaticExitCode();
}

int CliSession::ChooseBoardSteps()
{
    ProgramConfigRecord& job = m_manager->Config();
    const std::vector<std::string>& steps = m_options.operations;
    if (!steps.empty()) {
        // The words after auto replace the job's own choice of operations.
        if (!Names(steps, "erase"))
            job.EraseType = EraseMode::None;
        else if (job.EraseType == EraseMode::None)
            job.EraseType = EraseMode::Chip;
        job.BlankCheck = Names(steps, "blank");
        job.Programming = Names(steps, "program");
        job.Verify = Names(steps, "verify");
    }
    if (job.EraseType == EraseMode::None && !job.BlankCheck && !job.Programming && !job.Verify)
        return UsageError("auto needs the operations each board gets: name them after auto "
                          "(erase, blank, program, verify), or give a --job that selects them");
    return CliExit::kSuccess;
}

std::string CliSession::RecordBoardSteps(bool passed, const std::string& message, double seconds)
{
    // The engine tells each operation of the board as it went, the last one
    // failed when the board did; a board lost before its first operation is
    // a failed connection.
    std::vector<CompletedOperation> steps = m_boardSteps.Take();
    if (steps.empty()) {
        CompletedOperation lost;
        lost.operation = "connect";
        lost.message = message;
        lost.seconds = seconds;
        steps.push_back(lost);
    }
    // A board that got no serial number went through its operations but
    // cannot pass: its last record says so.
    if (!passed && std::all_of(steps.begin(), steps.end(),
                               [](const CompletedOperation& step) { return step.ok; })) {
        steps.back().ok = false;
        steps.back().message += "The board got no serial number.\n";
    }
    std::string failedStep;
    for (const CompletedOperation& step : steps) {
        m_trace.Record(step.operation, step.ok, step.message, step.seconds, step.ended);
        if (!step.ok && failedStep.empty())
            failedStep = step.operation + ": " + step.message;
    }
    return failedStep;
}

bool CliSession::BoxOnBus() const
{
    for (const HidDeviceInfo& box :
         m_backend->Find(UsbMassStorage::kVendorId, UsbMassStorage::kProductId))
        if (m_boxSerial.empty() || box.serialNumber == m_boxSerial)
            return true;
    return false;
}

void CliSession::WatchBoards()
{
    m_automatic.nextBoxLook = Clock::now() + ProgramManager::kTargetWatchInterval;
    while (m_manager->IsAutomaticRunning()) {
        wxTheApp->ProcessPendingEvents();
        EndBoardsWhenDue();
        m_loop->DispatchTimeout(5);
    }
}

void CliSession::EndBoardsWhenDue()
{
    AutomaticRun& run = m_automatic;
    const bool programming = m_manager->Automatic().phase == Phase::Programming;
    // The bus is looked at only between boards, so no operation is held up;
    // a board whose box is pulled out fails on its own.
    if (!programming && !run.unplugged && Clock::now() >= run.nextBoxLook) {
        run.nextBoxLook = Clock::now() + ProgramManager::kTargetWatchInterval;
        if (!BoxOnBus()) {
            run.unplugged = true;
            std::fprintf(stderr, "The programmer %s was unplugged: automatic mode ends.\n",
                         m_boxSerial.c_str());
        }
    }
    const bool counted = m_options.boardCount > 0 && run.boards >= m_options.boardCount;
    const bool interrupted = m_interrupt.BoardStopRequested() || m_interrupt.Requested();
    if (!run.endAsked && (counted || interrupted || run.unplugged || run.serialRefused)) {
        run.endAsked = true;
        m_manager->StopAutomatic();
    }
    // A second Ctrl-C cuts the board: it fails, and the chip is left out of
    // program mode after the current block.
    if (m_interrupt.Requested() && programming && !run.cutAsked) {
        run.cutAsked = true;
        m_manager->StopOperation();
    }
}

void CliSession::OnBoardPresence(bool placed, const std::string& targetId)
{
    if (placed) {
        m_automatic.targetId = targetId;
        m_trace.SetTargetId(targetId);
        return;
    }
    // The board is gone, or its box: the next look tells which.
    m_automatic.nextBoxLook = Clock::now();
}

void CliSession::OnAutomaticStatus(const AutomaticStatus& status)
{
    const bool started =
        status.phase == Phase::Programming && m_automatic.phase != Phase::Programming;
    m_automatic.phase = status.phase;
    // Told before the engine takes the job for the board: the board's own
    // serial number goes into its rows now.
    if (started)
        BeginBoard();
    if (status.passed + status.failed > m_automatic.engineBoards) {
        m_automatic.engineBoards = status.passed + status.failed;
        FinishBoard(status.lastPassed.value_or(false));
    }
}

void CliSession::BeginBoard()
{
    AutomaticRun& run = m_automatic;
    m_window.BeginOperation("board " + std::to_string(run.boards + 1));
    run.boardStarted = Clock::now();
    // A board started again after its request was dropped keeps its number.
    if (!m_options.serial.wanted || run.serialPending)
        return;
    run.serialRefused = false;
    std::string error;
    if (ClaimSerialNumber(error)) {
        run.serialPending = true;
        return;
    }
    // The board goes ahead without a number, never with the last board's,
    // and cannot pass; the run ends after it.
    std::fprintf(stderr, "velkprog-cli: %s\n", error.c_str());
    run.serialRefused = true;
    m_serial.reset();
    m_trace.SetSerialNumber(std::nullopt);
    ProgramConfigRecord& job = m_manager->Config();
    (m_serialInFlash ? job.ProgramFlashData : job.ProgramEEPROMData) = m_rowsWithoutSerial;
}

void CliSession::FinishBoard(bool enginePassed)
{
    AutomaticRun& run = m_automatic;
    const bool passed = enginePassed && !run.serialRefused;
    ++run.boards;
    ++(passed ? run.passed : run.failed);
    std::string message = m_window.Message();
    if (run.serialRefused)
        message += "The board got no serial number.\n";
    const double seconds = std::chrono::duration<double>(Clock::now() - run.boardStarted).count();
    const std::string failedStep = RecordBoardSteps(passed, message, seconds);
    if (run.serialPending && m_serial)
        m_serial->Finish(passed, passed ? std::string("Programmed.") : failedStep);
    PrintBoard(passed, message, seconds);
    run.serialPending = false;
    m_serial.reset();
    m_trace.SetSerialNumber(std::nullopt);
}

void CliSession::PrintBoard(bool passed, const std::string& message, double seconds)
{
    const AutomaticRun& run = m_automatic;
    const std::optional<uint64_t> number = m_serial ? m_serial->Number() : std::nullopt;
    if (m_options.json) {
        Json::Value object;
        object["box"] = m_boxSerial;
        object["board"] = run.boards;
        if (number)
            object["serialNumber"] = Json::UInt64(*number);
        object["target"] = run.targetId;
        object["operation"] = "auto";
        object["ok"] = passed;
        object["message"] = message;
        object["seconds"] = seconds;
        PrintJson(object);
        return;
    }
    std::string serial;
    if (number)
        serial = ", serial number " + std::to_string(*number);
    std::printf("Board %u on %s: %s%s, %.2f s.\n", run.boards, m_boxSerial.c_str(),
                passed ? "passed" : "failed", serial.c_str(), seconds);
    std::fflush(stdout);
}

int CliSession::AutomaticExitCode() const
{
    // A failed board outweighs every other way the run ended: the line must
    // look at it.
    if (m_automatic.failed > 0)
        return CliExit::kFailed;
    if (m_automatic.unplugged)
        return CliExit::kNoBox;
    if (m_options.boardCount > 0 && m_automatic.boards >= m_options.boardCount)
        return CliExit::kSuccess;
    return CliExit::kInterrupted;
}
