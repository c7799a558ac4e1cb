/*
 * Lets tests pump events by hand: a TestEventLoop makes its loop the active one, and both run
 * functions drive whichever loop is active.
 */
#include "EventLoop.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

TestEventLoop::TestEventLoop() : m_loop(wxTheApp->GetTraits()->CreateEventLoop())
{
    wxEventLoopBase::SetActive(m_loop.get());
}

TestEventLoop::~TestEventLoop()
{
    // The member loop is destroyed after this body, so no dangling active pointer remains.
    wxEventLoopBase::SetActive(nullptr);
}

namespace {

bool RunLoop(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxCHECK_MSG(loop, false, "the test main owns a TestEventLoop");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        // Checked after the condition, so even a zero limit handles pending events and tests once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Waits at most 5 ms, so a condition set by another thread is noticed without an event.
        loop->DispatchTimeout(5);
    }
}

} // namespace

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return RunLoop(done, limit);
}

void RunEventLoopFor(std::chrono::milliseconds duration)
{
    RunLoop([] { return false; }, duration);
}
