#include "BoxWorkers.h"

#include "InterruptWatcher.h"
#include "PosixProcess.h"

#include <json/json.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// This very program, to run again as a worker.
std::string OwnProgram()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// One stream of a worker: the reading end of its pipe and the part of a line
// that has come so far.
struct Stream {
    int descriptor = -1;
    std::string pending;
    FILE* destination = nullptr;
};

void PassOn(Stream& stream, const std::string& serial, std::string line)
{
    // JSON objects carry their box; text for people gets it in front.
    if (stream.destination == stdout && !line.empty() && line[0] == '{')
        std::fprintf(stdout, "%s\n", line.c_str());
    else
        std::fprintf(stream.destination, "[%s] %s\n", serial.c_str(), line.c_str());
    std::fflush(stream.destination);
}

// Reads what the worker wrote; false at the end of the stream.
bool ReadSome(Stream& stream, const std::string& serial)
{
    char buffer[8192];
    const ssize_t count = read(stream.descriptor, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (count <= 0) {
        if (!stream.pending.empty())
            PassOn(stream, serial, stream.pending);
        stream.pending.clear();
        close(stream.descriptor);
        stream.descriptor = -1;
        return false;
    }
    stream.pending.append(buffer, static_cast<size_t>(count));
    size_t start = 0;
    for (size_t end; (end = stream.pending.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = stream.pending.substr(start, end - start);
        // A progress line rewritten in place shows only its last state.
        const size_t carriage = line.rfind('\r');
        if (carriage != std::string::npos)
            line.erase(0, carriage + 1);
        PassOn(stream, serial, line);
    }
    stream.pending.erase(0, start);
    return true;
}

} // namespace

struct BoxWorkers::Worker {
    std::string serial;
    std::unique_ptr<PosixProcess> process;
    Stream output;
    Stream errors;
    int exitCode = CliExit::kFailed;
    std::chrono::steady_clock::time_point started;
};

BoxWorkers::BoxWorkers(const CliOptions& options, InterruptWatcher& interrupt, LostWorkerSink lost)
    : m_options(options), m_interrupt(interrupt), m_lost(std::move(lost))
{
}

BoxWorkers::~BoxWorkers()
{
    for (const std::unique_ptr<Worker>& worker : m_workers)
        for (Stream* stream : {&worker->output, &worker->errors})
            if (stream->descriptor >= 0)
                close(stream->descriptor);
}

std::vector<std::string> BoxWorkers::WorkerArguments(const std::vector<std::string>& arguments,
                                                     const std::string& serial)
{
    std::vector<std::string> worker = {"--box", serial};
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--box") {
            ++i; // and its value
            continue;
        }
        if (arguments[i].rfind("--box=", 0) == 0)
            continue;
        worker.push_back(arguments[i]);
    }
    return worker;
}

int BoxWorkers::Run(const std::vector<std::string>& serials)
{
    // A reader of the output that goes away (a pipe into head, a parent
    // ended by a second Ctrl-C) must not kill a worker in the middle of a
    // block: writes then fail quietly, and every worker ends its job as it
    // would. The workers inherit this.
    std::signal(SIGPIPE, SIG_IGN);
    for (const std::string& serial : serials) {
        m_workers.push_back(std::make_unique<Worker>());
        m_workers.back()->serial = serial;
        if (!Start(*m_workers.back()))
            ReportLostWorker(*m_workers.back(), "the worker for this box could not be started");
    }
    Relay();
    for (const std::unique_ptr<Worker>& worker : m_workers)
        Collect(*worker);
    size_t succeeded = 0;
    std::string failed;
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        if (worker->exitCode == CliExit::kSuccess)
            ++succeeded;
        else
            failed += (failed.empty() ? "" : ", ") + worker->serial;
    }
    std::fprintf(stderr, "%zu of %zu boxes succeeded%s%s.\n", succeeded, m_workers.size(),
                 failed.empty() ? "" : "; failed: ", failed.c_str());
    return ExitCode();
}

bool BoxWorkers::Start(Worker& worker)
{
    int output[2];
    int errors[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return false;
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return false;
    }
    ChildProcessOptions child;
    child.arguments = WorkerArguments(m_options.arguments, worker.serial);
    child.arguments.insert(child.arguments.begin(), OwnProgram());
    child.outputDescriptor = output[1];
    child.errorDescriptor = errors[1];
    child.ownProcessGroup = true;
    worker.started = std::chrono::steady_clock::now();
    worker.process = PosixProcess::Start(child);
    close(output[1]);
    close(errors[1]);
    worker.output = {output[0], {}, stdout};
    worker.errors = {errors[0], {}, stderr};
    if (!worker.process) {
        close(output[0]);
        close(errors[0]);
        worker.output.descriptor = worker.errors.descriptor = -1;
        return false;
    }
    return true;
}

void BoxWorkers::Relay()
{
    for (;;) {
        if (m_interrupt.BoardStopRequested() && !m_boardStopPassedOn) {
            // Each worker finishes the board on its socket, as auto on one box does.
            m_boardStopPassedOn = true;
            PassOnInterrupt();
        }
        if (m_interrupt.Requested() && !m_interruptPassedOn) {
            // Each worker lets its current block finish and leaves program
            // mode, as one run does on Ctrl-C.
            m_interruptPassedOn = true;
            PassOnInterrupt();
        }
        std::vector<pollfd> watched;
        std::vector<std::pair<Worker*, Stream*>> owners;
        for (const std::unique_ptr<Worker>& worker : m_workers) {
            for (Stream* stream : {&worker->output, &worker->errors}) {
                if (stream->descriptor < 0)
                    continue;
                watched.push_back({stream->descriptor, POLLIN, 0});
                owners.emplace_back(worker.get(), stream);
            }
        }
        if (watched.empty())
            return;
        // A short wait, so a Ctrl-C is passed on at once.
        if (poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        for (size_t i = 0; i < watched.size(); ++i)
            if (watched[i].revents != 0)
                ReadSome(*owners[i].second, owners[i].first->serial);
    }
}

void BoxWorkers::PassOnInterrupt()
{
    for (const std::unique_ptr<Worker>& worker : m_workers)
        if (worker->process && worker->process->IsAlive())
            kill(static_cast<pid_t>(worker->process->GetPid()), SIGINT);
}

void BoxWorkers::Collect(Worker& worker)
{
    if (!worker.process)
        return;
    // The streams are closed: the worker is ending, if it has not yet.
    while (worker.process->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int status = worker.process->GetWaitStatus();
    if (WIFEXITED(status)) {
        worker.exitCode = WEXITSTATUS(status);
        return;
    }
    worker.exitCode = CliExit::kFailed;
    ReportLostWorker(worker, "the worker for this box ended by signal " +
                                 std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

void BoxWorkers::ReportLostWorker(const Worker& worker, const std::string& why)
{
    std::fprintf(stderr, "[%s] %s\n", worker.serial.c_str(), why.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - worker.started).count();
    if (m_lost)
        m_lost(worker.serial, why, seconds);
    if (!m_options.json)
        return;
    // The box's failure is a result like any other, for a script that counts
    // them.
    Json::Value object;
    object["box"] = worker.serial;
    object["target"] = "";
    object["operation"] = m_options.command;
    object["ok"] = false;
    object["message"] = why;
    object["bytes"] = 0;
    object["seconds"] = seconds;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::printf("%s\n", Json::writeString(writer, object).c_str());
    std::fflush(stdout);
}

int BoxWorkers::ExitCode() const
{
    if (m_options.command == "auto") {
        // Each box's code already says how its boards went and how it ended;
        // the gravest stands for the run, a failed board first of all.
        for (const int code :
             {CliExit::kFailed, CliExit::kUsage, CliExit::kNoBox, CliExit::kInterrupted})
            for (const std::unique_ptr<Worker>& worker : m_workers)
                if (worker->exitCode == code)
                    return code;
        for (const std::unique_ptr<Worker>& worker : m_workers)
            if (worker->exitCode != CliExit::kSuccess)
                return CliExit::kFailed;
        return CliExit::kSuccess;
    }
    if (m_interruptPassedOn)
        return CliExit::kInterrupted;
    bool allSucceeded = true;
    bool allAlike = true;
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        allSucceeded = allSucceeded && worker->exitCode == CliExit::kSuccess;
        allAlike = allAlike && worker->exitCode == m_workers.front()->exitCode;
    }
    if (allSucceeded)
        return CliExit::kSuccess;
    return allAlike ? m_workers.front()->exitCode : CliExit::kFailed;
}
