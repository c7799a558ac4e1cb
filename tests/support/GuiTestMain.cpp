// main() for the GUI tests: the real application object and main window under
// a display (Xvfb in CI), with a scratch home folder, a scratch copy of the
// staged installation and the fake HID bus installed before start-up.

#include "AppPaths.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "VelkApp.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

// A modal box would wait for a click that never comes. The window's boxes
// come here instead unless a test records them itself.
int UnexpectedMessageBox(const wxString& text, const wxString& title, long style)
{
    ADD_FAILURE() << "unexpected message box \"" << title << "\": " << text;
    return (style & wxYES_NO) ? wxNO : wxOK;
}

std::filesystem::path MakeScratchFolder()
{
    char pattern[] = "/tmp/velkprog-gui-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

} // namespace

VirtualBench GuiTestEnvironment::s_bench;
std::filesystem::path GuiTestEnvironment::s_scratch;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A GUI test that cannot run has not passed: without a display this run
    // fails, so a missing Xvfb is never reported as success.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "FAILED: the GUI tests need a display; run them under xvfb-run.\n");
        return 1;
    }

    const std::filesystem::path scratch = MakeScratchFolder();
    if (scratch.empty())
        return 1;
    GuiTestEnvironment::s_scratch = scratch;
    // Window geometry and other per-user state go to the scratch home.
    std::filesystem::create_directories(scratch / "home");
    setenv("HOME", (scratch / "home").c_str(), 1);
    // The application runs on a scratch copy of the staged installation.
    std::filesystem::create_directories(scratch / "install" / "app");
    std::filesystem::copy(VELK_STAGE_APP_DIR, scratch / "install" / "app",
                          std::filesystem::copy_options::recursive);
    SetAppDirForTesting((scratch / "install").string());

    GuiTestEnvironment::s_bench = MakeVirtualBench();
    InstallDeviceLink(GuiTestEnvironment::s_bench.bus);

    wxApp::SetInstance(new VelkApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    if (!wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "OnInit failed\n");
        return 1;
    }
    // After OnInit, which installs the application's own handler.
    wxSetAssertHandler(FailOnAssert);
    MainFrame::Instance()->SetMessageBoxFunction(UnexpectedMessageBox);

    int result = 0;
    {
        TestEventLoop loop;
        result = RUN_ALL_TESTS();
        // The workers must be gone before the loop they wake.
        if (ProgramManager::Exists())
            ProgramManager::Instance().Shutdown();
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    InstallHidBackend(nullptr);
    GuiTestEnvironment::s_bench = VirtualBench();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
