#include "EventLoop.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <memory>

namespace {

bool RunLoop(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
        activator = std::make_unique<wxEventLoopActivator>(loop);
    }
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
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
