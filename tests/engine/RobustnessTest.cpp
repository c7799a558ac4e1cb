// Requests that cannot run normally: an exception out of Execute, a worker the
// system would not start, memory running out during a load. Each is that
// request's failure, told to the user; the pulse stops and later requests run.
//
// Memory limits are set in a child process (a death test), so the test
// process itself is never limited.

#include "EngineFixture.h"
#include "ProcessThread.h"
#include "ThreadRequest.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A request whose Execute throws what it is given.
class ThrowingRequest : public ThreadRequest {
public:
    struct Outcome {
        bool completed = false;
        bool result = true;
        std::string reason;
    };

    ThrowingRequest(ProgramManager* owner, std::function<void()> thrower,
                    std::shared_ptr<Outcome> outcome)
        : ThreadRequest(owner), m_thrower(std::move(thrower)), m_outcome(std::move(outcome))
    {
    }
    void Execute() override
    {
        m_thrower();
        m_result = true;
    }
    void FailWith(const wxString& reason) override
    {
        ThreadRequest::FailWith(reason);
        m_outcome->reason = reason.ToStdString();
    }
    void Complete() override
    {
        m_outcome->completed = true;
        m_outcome->result = m_result;
        if (m_owner)
            m_owner->StopProgressPulse();
    }

private:
    std::function<void()> m_thrower;
    std::shared_ptr<Outcome> m_outcome;
};

// The process's present address-space size, from /proc.
size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Limits the address space to what is in use plus `room`; returns the old limit.
rlimit LimitAddressSpace(size_t room)
{
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit limited = old;
    limited.rlim_cur = AddressSpaceInUse() + room;
    setrlimit(RLIMIT_AS, &limited);
    return old;
}

// In a death test's child: reports a failed check and ends the child with 1.
void Require(bool condition, const std::string& what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what.c_str());
    std::fflush(stderr);
    _exit(1);
}

class RobustnessTest : public EngineTest {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EngineTest::SetUp();
        char pattern[] = "/tmp/velk-engine-robust-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        EngineTest::TearDown();
    }
    // A file of `size` copies of `fill`, written in pieces.
    wxString MakeFile(const std::string& name, size_t size, char fill)
    {
        const fs::path path = m_folder / name;
        std::ofstream out(path, std::ios::binary);
        const std::string piece(1 << 20, fill);
        for (size_t written = 0; written < size; written += piece.size())
            out.write(piece.data(),
                      static_cast<std::streamsize>(std::min(piece.size(), size - written)));
        return wxString(path.string());
    }

    fs::path m_folder;
};

TEST_F(RobustnessTest, AnExceptionInExecuteIsThatRequestsFailure)
{
    struct Case {
        const char* what;
        std::function<void()> thrower;
        std::string reason;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, ProcessThread::kOutOfMemoryText},
        {"a standard exception", [] { throw std::runtime_error("disk on fire"); },
         std::string(ProcessThread::kUnexpectedFailureText) + " disk on fire"},
        {"anything else", [] { throw 42; }, ProcessThread::kUnexpectedFailureText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (WorkerQueue queue : {WorkerQueue::Program, WorkerQueue::File}) {
            auto outcome = std::make_shared<ThrowingRequest::Outcome>();
            m_manager->Post(queue, 100, new ThrowingRequest(m_manager.get(), c.thrower, outcome));
            ASSERT_TRUE(RunEventLoopUntil([&] { return outcome->completed; }, 5s));
            EXPECT_FALSE(outcome->result);
            EXPECT_EQ(outcome->reason, c.reason);
            EXPECT_FALSE(m_manager->IsPulseRunning());
        }
    }
    // Both workers still take requests.
    Job().MemorySelectFlash = true;
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text, "Flash: Blank.\n");
}

TEST_F(RobustnessTest, WorkersThatCannotStartFailTheirRequests)
{
    EXPECT_EXIT(
        {
            // Too little address space for a thread's stack: neither worker of
            // this manager starts.
            const rlimit old = LimitAddressSpace(2u << 20);
            auto manager = std::make_unique<ProgramManager>();
            setrlimit(RLIMIT_AS, &old);
            RecordingWindow window;
            manager->SetWindow(&window);
            manager->Config().MemorySelectFlash = true;
            manager->StartConnect();
            manager->StartLoadFlashFile("/nonexistent.hex");
            manager->StartBlankCheck();
            Require(RunEventLoopUntil([&] { return window.logLines.size() >= 3; }, 5s),
                    "every request completes");
            Require(window.logLines[0].text == ProgramManager::kNoProgramWorkerText,
                    "connect: " + window.logLines[0].text);
            Require(window.logLines[1].text == ProgramManager::kNoFileWorkerText,
                    "load: " + window.logLines[1].text);
            Require(window.logLines[2].text == ProgramManager::kNoProgramWorkerText,
                    "blank check: " + window.logLines[2].text);
            for (const auto& line : window.logLines)
                Require(line.level == LevelError, "logged as an error");
            Require(!window.statusChanges.empty() && window.statusChanges.back().warn,
                    "the status bar shows it");
            Require(!manager->IsPulseRunning(), "the pulse stops");
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RobustnessTest, RunningOutOfMemoryDuringALoadKeepsTheFileWorker)
{
    // About one byte of rows per image byte: 256 MiB of image needs more
    // than the room left.
    const wxString big = MakeFile("big.bin", size_t(256) << 20, '\x5A');
    const wxString small = MakeFile("small.bin", 40, '\x01');
    EXPECT_EXIT(
        {
            const rlimit old = LimitAddressSpace(size_t(200) << 20);
            m_manager->StartLoadFlashFile(big);
            Require(RunEventLoopUntil([&] { return !m_window.logLines.empty(); }, 60s),
                    "the load completes");
            Require(m_window.logLines.back().text == ProcessThread::kOutOfMemoryText,
                    "reported: " + m_window.logLines.back().text);
            Require(m_window.logLines.back().level == LevelError, "as an error");
            Require(!m_manager->IsPulseRunning(), "the pulse stops");
            Require(m_manager->Config().ProgramFlashData.empty(), "the job keeps its rows");
            setrlimit(RLIMIT_AS, &old);
            // The worker is alive: the next load runs.
            m_manager->StartLoadFlashFile(small);
            Require(RunEventLoopUntil([&] { return m_window.logLines.size() >= 2; }, 10s),
                    "a later load completes");
            Require(m_manager->Config().ProgramFlashData.size() == 3, "and loads its rows");
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RobustnessTest, AHexFileOfColonsIsReadWithinAnAddressSpaceLimit)
{
    // Every colon could start a record; reserving a line for each would take
    // more than the room left before the first record is read.
    const wxString colons = MakeFile("colons.hex", size_t(64) << 20, ':');
    EXPECT_EXIT(
        {
            LimitAddressSpace(size_t(400) << 20);
            m_manager->StartLoadFlashFile(colons);
            Require(RunEventLoopUntil([&] { return !m_window.logLines.empty(); }, 60s),
                    "the load completes");
            const std::string& text = m_window.logLines.back().text;
            Require(text.rfind("Failed to load Flash image! A record is malformed", 0) == 0,
                    "the file's own fault is reported: " + text);
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
