// Closing the application while the engine works: bounded, nothing left behind.

#include "DeviceCommand.h"
#include "EngineFixture.h"
#include "EventLoop.h"
#include "FakeHidBackend.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "SlowDeviceRequest.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_backend = std::make_shared<FakeHidBackend>();
        InstallHidBackend(m_backend);
    }
    void TearDown() override { InstallHidBackend(nullptr); }

    std::shared_ptr<FakeHidBackend> m_backend;
};

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST_F(ShutdownTest, EndsWithinAboutASecondDuringASlowDeviceOperation)
{
    // 80 ms per answer: 200 blocks would take 16 s.
    m_backend->AddDevice(MakeEchoBox(80ms));
    auto running = std::make_shared<SlowDeviceRequest::Counters>();
    auto queued = std::make_shared<SlowDeviceRequest::Counters>();
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);
    manager.Post(WorkerQueue::Program, 100, new SlowDeviceRequest(&manager, 200, running));
    manager.Post(WorkerQueue::Program, 100, new SlowDeviceRequest(&manager, 200, queued));
    ASSERT_TRUE(WaitFor([&] { return running->blocksDone >= 2; }));

    const auto started = Clock::now();
    manager.Shutdown();
    const auto took = Clock::now() - started;

    EXPECT_LT(took, 5s) << "not the 16 s the operation would take";
    EXPECT_TRUE(running->executeEnded);
    EXPECT_LT(running->blocksDone, 200);
    EXPECT_EQ(queued->blocksDone, 0) << "a queued request never starts after close";
    RunEventLoopFor(100ms);
    EXPECT_FALSE(running->completed) << "no completion runs after close";
    EXPECT_FALSE(queued->completed);
}

TEST_F(ShutdownTest, QuestionFromAWorkerIsAnsweredOnTheGuiThread)
{
    RecordingWindow window;
    window.answerYes = false;
    ProgramManager manager;
    manager.SetWindow(&window);

    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = manager.AskUser(
            [](IEngineWindow& w) { return w.AskYesNo("Warning", "Go on?") ? 1 : 0; }, 7);
    });
    ASSERT_TRUE(RunEventLoopUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(window.questions, std::vector<std::string>{"Go on?"});
    EXPECT_FALSE(window.calledOffGuiThread);
}

TEST_F(ShutdownTest, QuestionWaitingForAnAnswerGivesWayWhenTheApplicationCloses)
{
    ProgramManager manager;
    std::atomic<int> answer{-1};
    // No event loop runs, so the question is never shown: only the close ends
    // the wait.
    std::thread worker([&] { answer = manager.AskUser([](IEngineWindow&) { return 1; }, 7); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(answer, -1);
    const auto started = Clock::now();
    manager.Shutdown();
    worker.join();
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(answer, 7);
}

TEST_F(EngineTest, ClosingDuringARealProgramOrVerifyLeavesProgramMode)
{
    // 512 blocks of 64 bytes at 4 ms per report: many seconds of work.
    constexpr uint32_t kFlash = 0x08000000;
    struct Case {
        const char* what;
        void (ProgramManager::*start)();
        uint8_t blockCommand;
    };
    const Case cases[] = {
        {"program", &ProgramManager::StartProgram, CommandCode::WriteBlock},
        {"verify", &ProgramManager::StartVerify, CommandCode::ReadBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        Job().MemorySelectFlash = true;
        Job().ProgramFlashData = FlashRows(kFlash, 2048);
        Box().SetReportDelay(4ms);
        ((*m_manager).*c.start)();
        ASSERT_TRUE(
            RunEventLoopUntil([&] { return CommandReports(c.blockCommand).size() >= 5; }, 10s));
        ASSERT_TRUE(Box().InProgramMode());

        const auto started = Clock::now();
        m_manager->Shutdown();
        EXPECT_LT(Clock::now() - started, 2s) << "not the seconds the operation would take";
        EXPECT_LT(CommandReports(c.blockCommand).size(), 100u);
        EXPECT_FALSE(Box().InProgramMode()) << "the operation left program mode on its way out";
        EXPECT_EQ(CommandReports(CommandCode::ExitProgramMode).size(), 1u);
    }
}

} // namespace
