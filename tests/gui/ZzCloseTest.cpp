// Closing the window. This file is linked last and its suite is its own, so
// its test runs after every other test has used the window (the tests of one
// suite run together, wherever they are defined).

#include "EventLoop.h"
#include "FakeHidBackend.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "SlowDeviceRequest.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(WindowClose, ClosingDuringASlowOperationEndsPromptly)
{
    // 40 ms per report: the 500 status queries of each request would take 40 s.
    GuiTestEnvironment::s_bench.box->SetReportDelay(40ms);
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    ProgramManager& manager = frame->Manager();
    auto running = std::make_shared<SlowDeviceRequest::Counters>();
    auto queued = std::make_shared<SlowDeviceRequest::Counters>();
    manager.Post(WorkerQueue::Program, 100, new SlowDeviceRequest(&manager, 500, running));
    manager.Post(WorkerQueue::Program, 100, new SlowDeviceRequest(&manager, 500, queued));
    ASSERT_TRUE(RunEventLoopUntil([&] { return running->blocksDone >= 3; }));

    const auto started = Clock::now();
    EXPECT_TRUE(frame->Close(true));
    RunEventLoopUntil([] { return wxTheApp->GetTopWindow() == nullptr; }, 2s);
    EXPECT_LT(Clock::now() - started, 5s) << "not the 40 s the operations would take";

    EXPECT_TRUE(running->executeEnded);
    EXPECT_EQ(queued->blocksDone, 0);
    EXPECT_FALSE(running->completed);
    EXPECT_EQ(MainFrame::Instance(), nullptr) << "a closed window is never made again";
}

} // namespace
