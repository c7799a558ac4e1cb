// The gauge under the pages, driven by the engine's progress pulse as during
// an operation.

#include "EventLoop.h"
#include "ProgramManager.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>

namespace {

using namespace std::chrono_literals;

TEST(ProgressGauge, PulseShowsTheGaugeFillsItPastTheRangeAndStoppingHidesIt)
{
    auto* gauge = FindControl<wxGauge>("m_gaugeProgress");
    ASSERT_NE(gauge, nullptr);
    ASSERT_FALSE(gauge->IsShown());
    ProgramManager& manager = MainFrame::Instance()->Manager();

    // The pulse counts past the gauge's range on a long operation; the bar
    // then stays full instead of the toolkit refusing the value.
    manager.StartProgressPulse(1);
    EXPECT_TRUE(RunEventLoopUntil([&] { return gauge->IsShown(); }, 5s));
    EXPECT_TRUE(RunEventLoopUntil([&] { return gauge->GetValue() == gauge->GetRange(); }, 5s));
    RunEventLoopFor(50ms);
    EXPECT_TRUE(gauge->IsShown());
    EXPECT_EQ(gauge->GetValue(), 100);

    manager.StopProgressPulse();
    EXPECT_FALSE(gauge->IsShown());
    RunEventLoopFor(50ms);
    EXPECT_FALSE(gauge->IsShown()) << "no late pulse brings it back";
}

} // namespace
