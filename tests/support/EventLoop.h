#pragma once

#include <chrono>
#include <functional>

// Runs the GUI thread's event loop (timers, pending events, deferred calls)
// until `done` answers true or `limit` passes. Returns whether `done` became
// true. Works with a console application object as well as a GUI one.
bool RunEventLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for a fixed time, for checks that nothing happens.
void RunEventLoopFor(std::chrono::milliseconds duration);
