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
#include "WindowSnapshot.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Set while the tests run; a failure added outside that span would be lost.
std::atomic<bool> s_testsRunning{false};
// Assertions outside any test (start-up, tear-down): they fail the run.
std::atomic<int> s_assertionsOutsideTests{0};

// A failed toolkit check is a fault of the code under test, wherever it
// fires: in a test it fails that test (from a worker thread too), before or
// after the tests it fails the run.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    if (s_testsRunning) {
        ADD_FAILURE_AT(file.utf8_string().c_str(), line)
            << "wx assertion in " << func << ": " << cond << " " << msg;
        return;
    }
    ++s_assertionsOutsideTests;
    std::fprintf(stderr, "FAILED: wx assertion outside the tests at %s:%d in %s: %s %s\n",
                 file.utf8_str().data(), line, func.utf8_str().data(), cond.utf8_str().data(),
                 msg.utf8_str().data());
}

// The application installs its own handler, which only prints, at the start
// of OnInit; what it prints while the window is built is read back here so
// that an assertion during start-up fails the run too.
class StartupAssertionCapture {
public:
    StartupAssertionCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (m_file && m_saved >= 0)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StartupAssertionCapture()
    {
        if (m_file)
            std::fclose(m_file);
    }
    StartupAssertionCapture(const StartupAssertionCapture&) = delete;
    StartupAssertionCapture& operator=(const StartupAssertionCapture&) = delete;

    // Puts standard error back, passes on what was written meanwhile and
    // counts the assertions among it.
    int Finish()
    {
        std::fflush(stderr);
        if (m_saved < 0 || !m_file)
            return 0;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        std::rewind(m_file);
        int assertions = 0;
        char line[4096];
        while (std::fgets(line, sizeof line, m_file)) {
            std::fputs(line, stderr);
            if (std::strstr(line, ": check failed: ")) {
                ++assertions;
                std::fprintf(stderr, "FAILED: wx assertion during start-up (above)\n");
            }
        }
        return assertions;
    }

private:
    std::FILE* m_file;
    int m_saved = -1;
};

// A modal box would wait for a click that never comes. The window's boxes
// come here instead unless a test records them itself.
int UnexpectedMessageBox(const wxString& text, const wxString& title, long style)
{
    ADD_FAILURE() << "unexpected message box \"" << title << "\": " << text;
    return (style & wxYES_NO) ? wxNO : wxOK;
}

// Likewise a modal dialog or file chooser that no test scripted.
int UnexpectedDialog(wxDialog& dialog)
{
    ADD_FAILURE() << "unexpected dialog \"" << dialog.GetTitle() << "\"";
    return wxID_CANCEL;
}

wxString UnexpectedFileChooser(const FileChoice& choice)
{
    ADD_FAILURE() << "unexpected file chooser \"" << choice.title << "\"";
    return wxString();
}

// A child run of these tests (see the language round trip) may ask for the
// language the installation's settings choose at start-up.
void SetStartLanguage(const std::filesystem::path& settings, const char* language)
{
    std::ifstream in(settings);
    std::stringstream text;
    std::string line;
    while (std::getline(in, line))
        text << (line.rfind("Language=", 0) == 0 ? "Language=" + std::string(language) : line)
             << "\n";
    in.close();
    std::ofstream(settings, std::ios::trunc) << text.str();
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
    unsetenv("XDG_DATA_HOME"); // the traceability log goes there too
    // The application runs on a scratch copy of the staged installation.
    std::filesystem::create_directories(scratch / "install" / "app");
    std::filesystem::copy(VELK_STAGE_APP_DIR, scratch / "install" / "app",
                          std::filesystem::copy_options::recursive);
    SetAppDirForTesting((scratch / "install").string());
    if (const char* language = std::getenv("VELK_GUI_START_LANGUAGE"))
        SetStartLanguage(scratch / "install" / "app" / "app.prog", language);

    GuiTestEnvironment::s_bench = MakeVirtualBench();
    InstallDeviceLink(GuiTestEnvironment::s_bench.bus);

    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new VelkApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    StartupAssertionCapture startup;
    const bool started = wxTheApp->CallOnInit();
    s_assertionsOutsideTests += startup.Finish();
    if (!started) {
        std::fprintf(stderr, "OnInit failed\n");
        return 1;
    }
    // OnInit put the application's own handler in place of ours.
    wxSetAssertHandler(FailOnAssert);
    MainFrame::Instance()->SetMessageBoxFunction(UnexpectedMessageBox);
    MainFrame::Instance()->SetModalFunction(UnexpectedDialog);
    MainFrame::Instance()->SetFileChooserFunction(UnexpectedFileChooser);

    int result = 0;
    {
        TestEventLoop loop;
        if (const char* snapshot = std::getenv("VELK_GUI_SNAPSHOT")) {
            // Instead of the tests: the window as a fresh start shows it.
            RunEventLoopFor(std::chrono::milliseconds(300));
            result = WriteWindowShot(TakeWindowShot(*MainFrame::Instance()), snapshot) ? 0 : 1;
        } else {
            s_testsRunning = true;
            result = RUN_ALL_TESTS();
            s_testsRunning = false;
        }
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
    if (s_assertionsOutsideTests > 0) {
        std::fprintf(stderr, "FAILED: %d wx assertion(s) outside the tests\n",
                     s_assertionsOutsideTests.load());
        return 1;
    }
    return result;
}
