#pragma once

#include <chrono>
#include <functional>
#include <memory>

class wxEventLoopBase;

// The event loop the tests run on the GUI thread. A test main creates one
// after the application object is up and keeps it until every worker has
// stopped: workers wake the active loop when they post, so the loop must not
// come and go while they run.
class TestEventLoop {
public:
    TestEventLoop();
    ~TestEventLoop();
    TestEventLoop(const TestEventLoop&) = delete;
    TestEventLoop& operator=(const TestEventLoop&) = delete;

private:
    std::unique_ptr<wxEventLoopBase> m_loop;
};

// Runs the GUI thread's event loop (timers, pending events, deferred calls)
// until `done` answers true or `limit` passes. Returns whether `done` became
// true. Needs the TestEventLoop of the test main.
bool RunEventLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for a fixed time, for checks that nothing happens.
void RunEventLoopFor(std::chrono::milliseconds duration);
