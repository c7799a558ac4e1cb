/*
 * Decides by ticket order which requests a stop covers: with tickets 1 to 3 given out, Request
 * stores 3, and ticket 4 runs in full.
 */
#include "OperationStop.h"

uint64_t OperationStop::Posted()
{
    ++m_unfinished;
    return ++m_lastTicket;
}

void OperationStop::Ended()
{
    --m_unfinished;
}

void OperationStop::Running(uint64_t ticket)
{
    // Drops a note the previous request did not take.
    m_stopped = false;
    m_running = ticket;
}

bool OperationStop::Request()
{
    if (!AnyUnfinished())
        return false;
    m_stopThrough = m_lastTicket.load();
    return true;
}

bool OperationStop::Reached()
{
    const uint64_t running = m_running.load();
    if (running == 0 || running > m_stopThrough.load())
        return false;
    m_stopped = true;
    return true;
}

bool OperationStop::TakeStopped()
{
    return m_stopped.exchange(false);
}
