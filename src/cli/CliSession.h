#pragma once

#include "BoardSteps.h"
#include "CliOptions.h"
#include "CliVirtualBoxes.h"
#include "CliWindow.h"
#include "ProgressDisplay.h"
#include "ReadBackState.h"
#include "TraceRecording.h"
#include "rows/RowList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChipSerialNumber;
class IHidBackend;
class InterruptWatcher;
class ProgramManager;
class wxEventLoopBase;
namespace Json {
class Value;
}

// One run of the command line: sets up the link (USB or the virtual box),
// builds the job as the window would, and runs the requested operations
// through the same engine, one after the other, waiting on the GUI thread's
// event loop for each completion. Returns the process's exit code.
class CliSession {
public:
    CliSession(const CliOptions& options, InterruptWatcher& interrupt);
    ~CliSession();

    int Run();

private:
    static constexpr const char* kConnectFailedText = "Failed to Connect USB.";

    int RunList();
    // --box all: a worker process per box.
    int RunOnEveryBox();
    // What the box with this serial number answers to identification; empty
    // when it does not.
    std::string IdentifyBox(const std::string& serial);
    int RunIdentify();
    int RunOperations();
    int RunOperationsOnBox();
    // Takes the chip's serial number from the log and writes it into the
    // job's rows (CliSessionSerial.cpp): checks where it goes, then claims it.
    int PrepareSerialNumber();
    int PlanSerialNumber();
    bool ClaimSerialNumber(std::string& error);
    // The serial number of the box the run will work with, for the log.
    std::string BoxSerialForLog() const;

    // Each returns an exit code; kSuccess to go on.
    // `keepStates` false: virtual boxes without their chips, for their serials.
    int PrepareLink(bool keepStates = true);
    int PrepareJob();
    int SelectJobDevice(bool fromJob);
    int LoadImages();
    int ApplyOptionSettings();
    void ApplyMemorySelection();
    int ApplySectorChoice();
    int Connect();
    int RunOperation(const std::string& name);
    // auto: the engine's automatic mode, board after board, until the count,
    // Ctrl-C or the box's unplugging ends it (CliSessionAutomatic.cpp).
    int RunAutomatic();
    int ChooseBoardSteps();
    bool BoxOnBus() const;
    void WatchBoards();
    void EndBoardsWhenDue();
    void OnBoardPresence(bool placed, const std::string& targetId);
    void OnAutomaticStatus(const AutomaticStatus& status);
    void BeginBoard();
    void FinishBoard(bool enginePassed);
    void PrintBoard(bool passed, const std::string& message, double seconds);
    // The operation a board's record carries: the last the board runs.
    // Writes the board's operations to the log; the first that failed.
    std::string RecordBoardSteps(bool passed, const std::string& message, double seconds);
    int AutomaticExitCode() const;
    // Read-back, single bytes, protection and clearing (CliSessionReadBack.cpp).
    int RunJobCommand();
    int RunRead();
    int RunSingleByte(bool write);
    int RunProtect();
    int RunClear();
    int RunDownload();
    int RunFirmware();
    // Tells why an image is not sent, as a failed firmware command.
    int RefuseFirmware(const std::string& why);
    // The programmer's version as text; false when it could not be read.
    bool ReadProgrammerVersion(std::string& text);
    // The box's version block; false with the engine's reason when unread.
    bool ReadProgrammerVersionBytes(ProgrammerVersion& version, std::string& problem);

    // Starts an operation through `start` and runs the event loop until its
    // completion; false when Ctrl-C came first.
    bool RunEngine(const std::string& name, const std::function<void(ProgramManager&)>& start);
    // Ctrl-C: lets the running block finish (leaving program mode), then ends.
    int StopForInterrupt(const std::string& name);
    int UsageError(const std::string& text);

    struct Result {
        std::string operation;
        bool ok = false;
        std::string message;
        uint64_t bytes = 0;
        double seconds = 0;
        const OperationTotals* totals = nullptr; // verify's differences
        // Further fields of the command's own (the file read, the byte read).
        std::vector<std::pair<std::string, std::string>> extra;
    };
    // The result of the operation just completed, as the window recorded it.
    Result CompletedResult(const std::string& name) const;
    void PrintResult(const Result& result);
    // One result object per line on standard output.
    static void PrintJson(const Json::Value& object);
    void SaveVirtualState();

    CliOptions m_options;
    InterruptWatcher& m_interrupt;
    ProgressDisplay m_progress;
    CliWindow m_window;
    std::unique_ptr<wxEventLoopBase> m_loop;
    std::shared_ptr<IHidBackend> m_backend;
    std::optional<CliVirtualBoxes> m_virtualBoxes;
    std::unique_ptr<ProgramManager> m_manager;
    bool m_touchedBox = false;
    // Every operation's result goes to the traceability log as it is reported.
    TraceRecording m_trace;
    std::unique_ptr<ChipSerialNumber> m_serial;
    // The last failed result, as the log keeps it with a spent serial number.
    std::string m_lastFailure;
    // The serial number of the box the run works with; empty while unknown.
    std::string m_boxSerial;
    std::chrono::steady_clock::time_point m_operationStarted;
    // Where the serial number goes, and the job's rows without it, so each
    // board's number replaces the last one's.
    bool m_serialInFlash = true;
    SharedRows m_rowsWithoutSerial;

    // The boards of an auto run, as this run counts them.
    struct AutomaticRun {
        AutomaticStatus::Phase phase = AutomaticStatus::Phase::Off;
        unsigned engineBoards = 0; // the verdicts the engine has given
        unsigned boards = 0;
        unsigned passed = 0;
        unsigned failed = 0;
        std::chrono::steady_clock::time_point boardStarted;
        std::chrono::steady_clock::time_point nextBoxLook;
        std::string targetId;
        // The board in progress holds a number not yet finished in the log.
        bool serialPending = false;
        // The board in progress got no number: it cannot pass.
        bool serialRefused = false;
        bool endAsked = false;
        bool cutAsked = false;
        bool unplugged = false;
    };
    AutomaticRun m_automatic;
    BoardSteps m_boardSteps;
};
