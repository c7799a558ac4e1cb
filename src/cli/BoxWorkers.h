#pragma once

#include "CliOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class InterruptWatcher;

// A run on every box at once. Each box gets a worker process of its own: the
// command line itself, run for that box alone (`--box SERIAL`), with its own
// link, engine and failures, so a slow, failing or unplugged box never holds
// the others. The workers' output is passed on line by line as it comes:
// text for people prefixed with the box's serial, the JSON objects as they are
// (they name their box themselves). Ctrl-C is passed on to every worker once,
// and each stops as a run on one box does; auto passes on its first Ctrl-C
// (end after the board) and the next (stop after the block) each.
class BoxWorkers {
public:
    // Told of a worker that ended without its results (killed, or never
    // started): the box, what happened, and how long it ran.
    using LostWorkerSink =
        std::function<void(const std::string& box, const std::string& why, double seconds)>;

    BoxWorkers(const CliOptions& options, InterruptWatcher& interrupt, LostWorkerSink lost = {});
    ~BoxWorkers();
    BoxWorkers(const BoxWorkers&) = delete;
    BoxWorkers& operator=(const BoxWorkers&) = delete;

    // Runs one worker per serial number and waits for them all. The exit
    // code is 0 only when every worker succeeded; 130 after Ctrl-C; the
    // workers' common code when all failed alike; else 1.
    int Run(const std::vector<std::string>& serials);

    // The arguments of the worker for one box: the run's own, with `--box`
    // naming that box.
    static std::vector<std::string> WorkerArguments(const std::vector<std::string>& arguments,
                                                    const std::string& serial);

private:
    struct Worker;

    bool Start(Worker& worker);
    void Relay();
    // Passes a Ctrl-C on to every worker still running.
    void PassOnInterrupt();
    void Collect(Worker& worker);
    void ReportLostWorker(const Worker& worker, const std::string& why);
    int ExitCode() const;

    const CliOptions& m_options;
    InterruptWatcher& m_interrupt;
    LostWorkerSink m_lost;
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_interruptPassedOn = false;
    // auto: the first Ctrl-C (end after the board) was passed on.
    bool m_boardStopPassedOn = false;
};
