// A failed toolkit check is a failure of the test it fires in, on the GUI
// thread and on a worker alike: the GUI tests never pass over one.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/debug.h>

#include <thread>

namespace {

void FailACheck()
{
    wxFAIL_MSG("checked on the GUI thread");
}

TEST(ToolkitAssertion, FailsTheRunningTestOnTheGuiThread)
{
    EXPECT_NONFATAL_FAILURE(FailACheck(), "checked on the GUI thread");
}

TEST(ToolkitAssertion, FailsTheRunningTestFromAWorkerThread)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([] { wxFAIL_MSG("checked on a worker"); }).join(), "checked on a worker");
}

} // namespace
