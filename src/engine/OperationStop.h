#pragma once

#include <atomic>
#include <cstdint>

// The user's stop of device operations: the running one ends after its
// current block, as when the window closes, but the workers keep running for
// the operations started afterwards.
//
// Each device request gets a ticket, in posting order, when it is posted. A
// stop covers every ticket given out so far, so a request posted after the
// stop runs in full even when the stopped one has not finished yet.
//
// Threads: tickets are given out and stops asked for on the GUI thread; the
// program worker marks the ticket it runs and asks whether it must stop; a
// request may end (be deleted) on either thread. Hence atomics throughout.
class OperationStop {
public:
    // GUI thread: a ticket for a device request being posted.
    uint64_t Posted();
    // Any thread: a posted request is gone, after its completion or unrun.
    void Ended();
    // Program worker: the request with this ticket starts (0: none runs).
    void Running(uint64_t ticket);

    // GUI thread: stops every request posted so far. False when none is
    // posted and unfinished, so there is nothing to stop.
    bool Request();
    // Program worker: whether the running request must stop now. A true
    // answer is noted, so the request can tell it was cut short.
    bool Reached();
    // Program worker: whether the running request was cut short; clears the note.
    bool TakeStopped();

    // Whether a device request is posted and not yet finished.
    bool AnyUnfinished() const { return m_unfinished.load() > 0; }

private:
    std::atomic<uint64_t> m_lastTicket{0};
    std::atomic<uint64_t> m_stopThrough{0};
    std::atomic<uint64_t> m_running{0};
    std::atomic<int> m_unfinished{0};
    std::atomic<bool> m_stopped{false};
};
