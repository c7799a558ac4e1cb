#pragma once

#include <wx/string.h>

#include <ctime>
#include <optional>

// Where automatic mode stands: a station that programs every board put on
// the box, one at a time. Only the GUI thread reads or writes it.
struct AutomaticStatus {
    enum class Phase {
        Off,
        WaitingForTarget,  // no board, or the last one was taken off
        Programming,       // the job's operations run on the board
        WaitingForRemoval, // the board is done; the next comes after it is taken off
    };
    Phase phase = Phase::Off;
    // The verdict on the last board; none before the first.
    std::optional<bool> lastPassed;
    unsigned passed = 0;
    unsigned failed = 0;
    // When automatic mode was started. The window turns it into local time:
    // the engine formats no local times, since the C library's time zone
    // state is shared with the worker threads.
    std::time_t startedAt = 0;
    // Set by a stop: automatic mode ends when the board in progress is done.
    bool ending = false;
};
