// The progress pulse and the manager's events.

#include "EngineEvents.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ProgressPulse, ReachesNinetyNineAfter33TicksAndPassesHundredFromThe34th)
{
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);
    manager.StartProgressPulse(60 * 60 * 1000); // ticks are driven by hand below

    // The values reach the window through the event loop, not inside AdvancePulse, so the test
    // waits for all 40 before it indexes any of them.
    for (int tick = 1; tick <= 40; ++tick)
        manager.AdvancePulse();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.progressValues.size() == 40; }));

    // Index i holds tick i + 1 and each tick adds 3, so index 39 holds 40 x 3 = 120. Because 3
    // does not divide 100, the values step from 99 to 102.
    EXPECT_EQ(window.progressValues[0], 3);
    EXPECT_EQ(window.progressValues[32], 99);  // tick 33
    EXPECT_EQ(window.progressValues[33], 102); // tick 34: above the gauge's range
    EXPECT_EQ(window.progressValues[39], 120);
    EXPECT_EQ(window.hideProgressCalls, 0) << "the pulse never equals 100 and never ends itself";
    EXPECT_FALSE(window.calledOffGuiThread);
}

TEST(ProgressPulse, TimerDrivesTheGaugeAndStopHidesIt)
{
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);

    manager.StartProgressPulse(10);
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.progressValues.size() >= 3; }));
    EXPECT_EQ(window.progressValues[0], 3);
    EXPECT_EQ(window.progressValues[1], 6);

    manager.StopProgressPulse();
    EXPECT_FALSE(manager.IsPulseRunning());
    EXPECT_EQ(window.hideProgressCalls, 1);

    // A restart begins again from the first step.
    manager.StartProgressPulse(10);
    // Values from the first run stay in the window's list, so the restart is judged at the index
    // noted here.
    const size_t before = window.progressValues.size();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.progressValues.size() > before; }));
    EXPECT_EQ(window.progressValues[before], 3);
    manager.StopProgressPulse();
}

TEST(ProgressPulse, ATickStillQueuedWhenThePulseStopsDoesNotShowTheGaugeAgain)
{
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);
    manager.StartProgressPulse(60 * 60 * 1000);
    manager.AdvancePulse();
    manager.StopProgressPulse();
    // Gives the queued tick time to be delivered. The hour-long interval keeps the timer itself
    // from adding a value.
    RunEventLoopFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.progressValues.empty());
    EXPECT_EQ(window.hideProgressCalls, 1);
}

TEST(ProgressPulse, EndEventStopsThePulseThenShowsItsPayload)
{
    RecordingWindow window;
    ProgramManager manager;
    manager.SetWindow(&window);
    // The interval must outlast the wait below: a timer tick handled before the end event would
    // put a 3 in front of the expected single 0.
    manager.StartProgressPulse(1000);

    // The event is allocated with new because QueueEvent takes ownership of it; the test must not
    // delete it.
    auto* end = new wxThreadEvent(wxEVT_TIMER_PROCESS_END);
    end->SetInt(0);
    manager.QueueEvent(end);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !window.progressValues.empty(); }));

    EXPECT_FALSE(manager.IsPulseRunning());
    EXPECT_EQ(window.hideProgressCalls, 1);
    EXPECT_EQ(window.progressValues, std::vector<int>{0});
}

} // namespace
