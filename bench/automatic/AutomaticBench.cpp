// Automatic mode's target watch against the virtual box, in this process:
//
// - detection latency: from a board placed on the socket to the box receiving
//   the board's program-mode entry, over many boards placed at moments spread
//   over the watch's period; median and worst against 500 ms;
// - the watch's cost: this process's CPU time while automatic mode waits for
//   a board, as a share of one core, beside the same process idle with no
//   automatic mode (both run the ordinary event loop, rounds interleaved);
// - looks during a board: identifications the box receives between a board's
//   program-mode entry and its completion (a look there would come between
//   the blocks of an operation; there must be none).
//
// The virtual box answers in this process at USB full-speed pace (1 ms a
// report), and its own work is in the CPU figure: an upper bound of the
// host's share.
//
//   automatic_bench [BOARDS] [ROUNDS] [SECONDS]
//
// Prints CSV rows: figure, ours, reference, ratio, spread, goal, met. A board
// that does not pass fails the benchmark: a failure must never pass for a
// fast one.

#include "BenchFigures.h"
#include "DeviceCommand.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"
#include "catalogue/DeviceCatalogue.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kLatencyGoalMs = 500;
constexpr double kCpuGoalPercent = 1;

// The box, noting when a board's operations reach it and whether a look
// comes in while they run.
class WatchedBox : public VirtualProgrammerBox {
public:
    using VirtualProgrammerBox::VirtualProgrammerBox;

    // From now on, the next program-mode entry starts a board.
    void AwaitBoard()
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_entered.reset();
        m_boardRunning = false;
    }
    // The board's completion was seen: looks are expected again.
    void EndBoard()
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_boardRunning = false;
    }
    std::optional<Clock::time_point> Entered() const
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        return m_entered;
    }
    size_t LooksDuringBoards() const
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        return m_looksDuringBoards;
    }

protected:
    void OnOutputReport(const HidReport& report) override
    {
        {
            std::lock_guard<std::mutex> lock(m_watchMutex);
            if (IsCommand(report, CommandCode::EnterProgramMode) && !m_entered) {
                m_entered = Clock::now();
                m_boardRunning = true;
            }
            // The board's own connection identifies before it enters program
            // mode; after that, an identification is the watch's look.
            if (IsCommand(report, CommandCode::Identify) && m_boardRunning)
                ++m_looksDuringBoards;
        }
        VirtualProgrammerBox::OnOutputReport(report);
    }

private:
    static bool IsCommand(const HidReport& report, uint8_t command)
    {
        return report.size() > 4 && (report[1] == 1 || report[1] == 2) && report[3] == 0x0C &&
               report[4] == command;
    }

    mutable std::mutex m_watchMutex;
    std::optional<Clock::time_point> m_entered;
    bool m_boardRunning = false;
    size_t m_looksDuringBoards = 0;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The event loop as the program runs it (it sleeps until something is due),
// for `duration`; returns the process's CPU time over it as a share of one
// core, in percent.
double CpuPercentOver(std::chrono::milliseconds duration)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxTimer end;
    end.Bind(wxEVT_TIMER, [loop](wxTimerEvent&) { loop->Exit(); });
    const double cpuBefore = ProcessCpuSeconds();
    const auto started = Clock::now();
    end.StartOnce(static_cast<int>(duration.count()));
    loop->Run();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    return 100 * (ProcessCpuSeconds() - cpuBefore) / wall;
}

void Row(const char* figure, double ours, double reference, const std::vector<double>& ratios,
         const char* goal, bool met)
{
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s,%.3f,%.3f,%.4f,%.4f..%.4f,%s,%s\n", figure, ours, reference, Median(ratios),
                *low, *high, goal, met ? "yes" : "no");
    std::fflush(stdout);
}

struct Bench {
    VirtualBench bench;
    std::shared_ptr<WatchedBox> box;
    RecordingWindow window;
    std::unique_ptr<ProgramManager> manager;
};

// Places `boards` boards one after another, each at another moment of the
// watch's period; the latencies in milliseconds, or none when a board did
// not pass.
std::optional<std::vector<double>> DetectionLatencies(Bench& station, int boards)
{
    ProgramManager& manager = *station.manager;
    station.box->RemoveTarget();
    if (!manager.StartAutomatic())
        return std::nullopt;
    std::vector<double> latencies;
    for (int board = 0; board < boards; ++board) {
        // Spread the placings over the watch's period.
        const auto offset = std::chrono::milliseconds(
            (board * 37) % static_cast<int>(ProgramManager::kTargetWatchInterval.count()));
        RunEventLoopFor(offset);
        const unsigned passed = manager.Automatic().passed;
        station.box->AwaitBoard();
        const auto placed = Clock::now();
        station.box->PlaceTarget();
        const bool done =
            RunEventLoopUntil([&] { return manager.Automatic().passed > passed; }, 20s) ||
            manager.Automatic().failed > 0;
        station.box->EndBoard();
        const std::optional<Clock::time_point> entered = station.box->Entered();
        if (!done || manager.Automatic().failed > 0 || !entered) {
            std::fprintf(stderr, "board %d did not pass\n", board + 1);
            return std::nullopt;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*entered - placed).count());
        station.box->RemoveTarget();
        if (!RunEventLoopUntil(
                [&] {
                    return manager.Automatic().phase == AutomaticStatus::Phase::WaitingForTarget;
                },
                20s)) {
            std::fprintf(stderr, "the removal of board %d was not seen\n", board + 1);
            return std::nullopt;
        }
    }
    manager.StopAutomatic();
    return latencies;
}

} // namespace

int main(int argc, char** argv)
{
    const int boards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    wxApp::SetInstance(new wxAppConsole());
    // The arguments are ours, not the toolkit's.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int status = 0;
    {
        TestEventLoop loop;
        Bench station;
        station.bench = MakeVirtualBus();
        station.box = std::make_shared<WatchedBox>(SampleChipLayout());
        // At a real box's pace (one report a millisecond): the look and the
        // board's connection are part of the latency.
        station.box->SetReportDelay(1ms);
        station.bench.bus->AddDevice(station.box);
        InstallDeviceLink(station.bench.bus);
        // The main window loads the families at start-up; the engine relies
        // on it.
        DeviceCatalogue::GetInstance().Select("null", wxString());
        station.manager = std::make_unique<ProgramManager>();
        ProgramManager& manager = *station.manager;
        manager.SetWindow(&station.window);
        ProgramConfigRecord& job = manager.Config();
        job.MemorySelectFlash = true;
        job.Programming = true;
        // 8 KiB take longer than the watch's period at the box's pace, so the
        // watch's timer fires while each board runs.
        job.ProgramFlashData = PatternRows(SampleChipLayout().flash.address, 8 * 1024);

        const std::optional<std::vector<double>> latencies = DetectionLatencies(station, boards);
        if (!latencies) {
            status = 1;
        } else {
            std::vector<double> ratios;
            for (double latency : *latencies)
                ratios.push_back(latency / kLatencyGoalMs);
            const double median = Median(*latencies);
            const double worst = *std::max_element(latencies->begin(), latencies->end());
            Row("detection latency: ms from placing a board to its program mode, median vs 500 ms",
                median, kLatencyGoalMs, ratios, "<=1", median <= kLatencyGoalMs);
            Row("detection latency: ms from placing a board to its program mode, worst vs 500 ms",
                worst, kLatencyGoalMs, {worst / kLatencyGoalMs}, "<=1", worst <= kLatencyGoalMs);
            const double looks = static_cast<double>(station.box->LooksDuringBoards());
            std::printf("looks at the socket during a board's operations (%d boards),%.0f,0,-,-,=0,"
                        "%s\n",
                        boards, looks, looks == 0 ? "yes" : "no");
        }

        // No board on the socket: automatic mode only watches.
        station.box->RemoveTarget();
        std::vector<double> waiting;
        std::vector<double> idle;
        std::vector<double> differences;
        const std::chrono::milliseconds span = std::chrono::seconds(seconds);
        for (int round = 0; round < rounds && status == 0; ++round) {
            if (!manager.StartAutomatic()) {
                std::fprintf(stderr, "automatic mode did not start\n");
                status = 1;
                break;
            }
            waiting.push_back(CpuPercentOver(span));
            manager.StopAutomatic();
            idle.push_back(CpuPercentOver(span));
            differences.push_back((waiting.back() - idle.back()) / kCpuGoalPercent);
        }
        if (status == 0) {
            const double ours = Median(waiting);
            const double reference = Median(idle);
            Row("automatic mode waiting: CPU % of one core, beside the idle process (ratio: the "
                "difference against 1 %)",
                ours, reference, differences, "<1 %", ours < kCpuGoalPercent);
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
