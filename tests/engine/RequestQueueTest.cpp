// Requests on the worker queues: order, overlap, completion on the GUI thread,
// and clearing.

#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "ThreadRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the test requests saw, shared between the GUI thread and the workers.
struct Journal {
    std::mutex mutex; // guards every member below
    std::vector<std::string> events;
    int deleted = 0;
    bool executeOffGuiThread = true;
    bool completeOnGuiThread = true;

    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    int Deleted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return deleted;
    }
};

// A gate a request can wait at until the test opens it (bounded wait).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool reached = false;

    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool WaitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex);
        reached = true;
        changed.notify_all();
        return changed.wait_for(lock, 5s, [this] { return open; });
    }
    bool WaitReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 5s, [this] { return reached; });
    }
};

class JournalRequest : public ThreadRequest {
public:
    JournalRequest(ProgramManager* owner, std::string name, Journal& journal,
                   std::chrono::milliseconds work = 0ms, Gate* gate = nullptr)
        : ThreadRequest(owner), m_name(std::move(name)), m_journal(journal), m_work(work),
          m_gate(gate)
    {
    }
    ~JournalRequest() override
    {
        std::lock_guard<std::mutex> lock(m_journal.mutex);
        ++m_journal.deleted;
    }

    void Execute() override
    {
        if (wxThread::IsMain()) {
            std::lock_guard<std::mutex> lock(m_journal.mutex);
            m_journal.executeOffGuiThread = false;
        }
        m_journal.Add("start " + m_name);
        if (m_gate)
            m_gate->WaitOpen();
        std::this_thread::sleep_for(m_work);
        m_journal.Add("end " + m_name);
        m_result = true;
    }
    void Complete() override
    {
        if (!wxThread::IsMain()) {
            std::lock_guard<std::mutex> lock(m_journal.mutex);
            m_journal.completeOnGuiThread = false;
        }
        m_journal.Add("complete " + m_name);
    }

private:
    std::string m_name;
    Journal& m_journal;
    std::chrono::milliseconds m_work;
    Gate* m_gate;
};

size_t IndexOf(const std::vector<std::string>& events, const std::string& event)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i] == event)
            return i;
    ADD_FAILURE() << "missing event: " << event;
    return events.size();
}

TEST(RequestQueue, RunsOneQueueInPostingOrderAndCompletesInOrderOnTheGuiThread)
{
    Journal journal;
    ProgramManager manager;
    for (const char* name : {"a", "b", "c"})
        manager.Post(WorkerQueue::Program, 100, new JournalRequest(&manager, name, journal, 20ms));

    ASSERT_TRUE(RunEventLoopUntil([&] { return journal.Deleted() == 3; }));

    const std::vector<std::string> expectedWorker = {"start a", "end a",   "start b",
                                                     "end b",   "start c", "end c"};
    std::vector<std::string> worker, completions;
    for (const std::string& event : journal.Events())
        (event.rfind("complete", 0) == 0 ? completions : worker).push_back(event);
    EXPECT_EQ(worker, expectedWorker);
    EXPECT_EQ(completions, (std::vector<std::string>{"complete a", "complete b", "complete c"}));
    // Each completion follows its own Execute.
    const auto events = journal.Events();
    for (const char* name : {"a", "b", "c"})
        EXPECT_LT(IndexOf(events, std::string("end ") + name),
                  IndexOf(events, std::string("complete ") + name));
    EXPECT_TRUE(journal.executeOffGuiThread);
    EXPECT_TRUE(journal.completeOnGuiThread);
}

TEST(RequestQueue, FileQueueRunsWhileADeviceOperationRuns)
{
    Journal journal;
    Gate gate;
    ProgramManager manager;
    manager.Post(WorkerQueue::Program, 100,
                 new JournalRequest(&manager, "device", journal, 0ms, &gate));
    ASSERT_TRUE(gate.WaitReached());
    manager.Post(WorkerQueue::File, 100, new JournalRequest(&manager, "file", journal));

    // The file request completes while the device request is still held.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const auto events = journal.Events();
        return std::find(events.begin(), events.end(), "complete file") != events.end();
    }));
    const auto held = journal.Events();
    EXPECT_EQ(std::find(held.begin(), held.end(), "end device"), held.end());

    gate.Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return journal.Deleted() == 2; }));
}

TEST(RequestQueue, ClearDiscardsAndDeletesQueuedRequestsOnly)
{
    Journal journal;
    Gate gate;
    ProgramManager manager;
    manager.Post(WorkerQueue::Program, 100,
                 new JournalRequest(&manager, "running", journal, 0ms, &gate));
    ASSERT_TRUE(gate.WaitReached());
    for (const char* name : {"x", "y", "z"})
        manager.Post(WorkerQueue::Program, 100, new JournalRequest(&manager, name, journal));

    manager.ClearQueue(WorkerQueue::Program);
    EXPECT_EQ(journal.Deleted(), 3) << "cleared requests are deleted at once";
    gate.Open();

    ASSERT_TRUE(RunEventLoopUntil([&] { return journal.Deleted() == 4; }));
    RunEventLoopFor(100ms);
    EXPECT_EQ(journal.Events(),
              (std::vector<std::string>{"start running", "end running", "complete running"}));
}

TEST(RequestQueue, NothingRunsAfterShutdownAndLatePostsAreDeleted)
{
    Journal journal;
    auto manager = std::make_unique<ProgramManager>();
    manager->Shutdown();
    manager->Post(WorkerQueue::Program, 100, new JournalRequest(manager.get(), "late", journal));
    EXPECT_EQ(journal.Deleted(), 1);
    RunEventLoopFor(100ms);
    EXPECT_TRUE(journal.Events().empty());
    EXPECT_FALSE(manager->IsPulseRunning());
}

TEST(RequestQueue, CompletionPendingWhenTheManagerGoesIsDroppedNotRun)
{
    Journal journal;
    auto manager = std::make_unique<ProgramManager>();
    manager->Post(WorkerQueue::File, 100, new JournalRequest(manager.get(), "f", journal));
    // Wait for Execute to finish without running the event loop, so the
    // completion is still pending when the manager and its workers go.
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        const auto events = journal.Events();
        if (std::find(events.begin(), events.end(), "end f") != events.end())
            break;
        std::this_thread::sleep_for(5ms);
    }
    manager.reset();
    RunEventLoopFor(50ms);
    EXPECT_EQ(journal.Deleted(), 1);
    const auto events = journal.Events();
    EXPECT_EQ(std::find(events.begin(), events.end(), "complete f"), events.end());
}

} // namespace
