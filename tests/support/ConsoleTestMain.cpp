// main() for tests that need the base library's event machinery (deferred
// calls, pending events, timers) but no display: a console application object
// whose event loop the tests run through RunEventLoopUntil.

#include "EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the wxWidgets base library\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    wxLog::EnableLogging(false);
    wxTheApp->CallOnInit();
    int result = 0;
    {
        TestEventLoop loop;
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
