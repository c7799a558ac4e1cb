/*
 * Takes one application object through its whole life around a test's body: device link, toolkit
 * start, OnInit, body, shutdown. The link goes in before the application starts, so that start-up
 * already runs against the virtual box.
 */
#include "StartedApp.h"

#include "DeviceSetup.h"
#include "EventLoop.h"
#include "ProgramManager.h"
#include "VelkApp.h"
#include "VirtualBench.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cstdio>

int RunStartedApp(int argc, char** argv, const std::function<int()>& body)
{
    VirtualBench bench = MakeVirtualBench();
    InstallDeviceLink(bench.bus);
    wxApp::SetInstance(new VelkApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    if (!wxTheApp->CallOnInit())
        return 1;
    // OnInit installs a handler of its own, so this one has to come after it.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.ToStdString().c_str(), line)
            << "wx assertion in " << func << ": " << cond << " " << msg;
    });

    int result = 0;
    {
        TestEventLoop loop;
        result = body();
        if (ProgramManager::Exists())
            ProgramManager::Instance().Shutdown();
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Destroy();
        // Destroy only schedules the window's deletion; the idle pass carries it out while the
        // loop still exists.
        wxTheApp->ProcessIdle();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    InstallHidBackend(nullptr);
    return result;
}
