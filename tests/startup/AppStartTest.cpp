// Starting and leaving the application, one fresh process per case (CTest
// runs this program once per case, named by its first argument): closing
// the window with and without unsaved changes of the job, a second start of
// the same installation, the demo's first log line and the toolkit's OpenGL
// probe (with and without the user's own setting). The real start-up
// path runs (VelkApp::OnInit) on a scratch copy of the staged installation.

#include "AppPaths.h"
#include "CommandDriver.h"
#include "DemoBoardMenu.h"
#include "DemoStart.h"
#include "DeviceSetup.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "StartedApp.h"
#include "VelkApp.h"
#include "VirtualBench.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path g_scratch;
// The toolkit's OpenGL setting as the test was started with it.
std::optional<std::string> g_userGlSetting;
const wxString kJob = "qz8n16-demo.pcf";

bool BlankCheckInFile(const wxString& path)
{
    ProgramConfigFile file(path);
    EXPECT_TRUE(file.IsOk()) << path;
    return file.GetRecord().BlankCheck;
}

bool WindowGone()
{
    return wxTheApp->GetTopWindow() == nullptr;
}

// Loads the demo job as its file holds it.
void LoadTheJob(MainFrame* frame)
{
    const size_t from = LogText().size();
    frame->Manager().StartLoadProgramConfig(GetConfigDir() + kJob);
    ASSERT_TRUE(WaitForLog("Open \"" + GetConfigDir() + kJob + "\" success.", from));
    ASSERT_FALSE(frame->Manager().JobChanged());
}

struct ExitCase {
    const char* name;
    bool closeBox;      // the window's close box; otherwise File → Exit
    bool edit;          // Blank Check clicked on the Settings page first
    const char* answer; // the question's button; null: no question expected
    bool closes;
    bool written;
};

const ExitCase kExitCases[] = {
    {"ExitWithoutChanges", false, false, nullptr, true, false},
    {"ExitSave", false, true, "m_buttonSave", true, true},
    {"ExitDontSave", false, true, "m_buttonDontSave", true, false},
    {"ExitCancel", false, true, "m_buttonCancel", false, false},
    {"CloseBoxWithoutChanges", true, false, nullptr, true, false},
    {"CloseBoxSave", true, true, "m_buttonSave", true, true},
    {"CloseBoxCancel", true, true, "m_buttonCancel", false, false},
};

std::string g_case;

TEST(AppStart, LeavingWithOrWithoutUnsavedChanges)
{
    const ExitCase* found = nullptr;
    for (const ExitCase& c : kExitCases)
        if (g_case == c.name)
            found = &c;
    ASSERT_NE(found, nullptr) << g_case;
    const ExitCase& c = *found;
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->IsShownOnScreen(); }));
    ASSERT_NO_FATAL_FAILURE(LoadTheJob(frame));
    const wxString path = GetConfigDir() + kJob;
    const bool before = BlankCheckInFile(path);
    if (c.edit)
        ClickCheckBox(*frame, "m_checkBoxBlankCheck");

    // Not a ModalScript: the window it would restore its seam on is gone.
    int questions = 0;
    wxString question;
    frame->SetModalFunction([&](wxDialog& dialog) {
        ++questions;
        dialog.SetReturnCode(0);
        dialog.Show();
        RunEventLoopFor(50ms);
        if (auto* text = FindIn<wxStaticText>(dialog, "m_staticTextQuestion"))
            question = text->GetLabel();
        if (c.answer)
            ClickButton(dialog, c.answer);
        else
            ADD_FAILURE() << "unexpected dialog " << dialog.GetTitle();
        dialog.Hide();
        return dialog.GetReturnCode() ? dialog.GetReturnCode() : wxID_CANCEL;
    });
    if (c.closeBox)
        frame->Close(false);
    else
        PressMenu(0, 4);

    EXPECT_EQ(questions, c.answer ? 1 : 0);
    if (c.answer) {
        EXPECT_EQ(question, "Save changes to " + kJob + "?");
    }
    if (c.closes) {
        EXPECT_TRUE(RunEventLoopUntil(WindowGone, 10s));
        EXPECT_EQ(MainFrame::Instance(), nullptr);
    } else {
        RunEventLoopFor(500ms);
        ASSERT_FALSE(WindowGone());
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(frame->Manager().JobChanged()) << "the edit is kept";
    }
    EXPECT_EQ(BlankCheckInFile(path), c.written ? !before : before);
}

// The installation's program is running here; a second start of the same
// installation raises this window and ends with success at once.
TEST(AppStart, SecondStartRaisesTheFirst)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->IsShownOnScreen(); }));
    // The demo program, placed in this installation's folder, is a start of
    // this installation.
    const fs::path installed = g_scratch / "install" / "velkprog-demo";
    fs::copy_file(VELK_DEMO_PATH, installed);
    const fs::path errors = g_scratch / "second-start.err";
    const fs::path pidFile = g_scratch / "second-start.pid";
    // The shell's own process becomes the program, so its number is the
    // program's.
    const std::string command = "echo $$ > '" + pidFile.string() + "'; exec '" +
                                installed.string() + "' 2> '" + errors.string() + "'";
    std::atomic<bool> ended{false};
    int status = -1;
    // This process answers the second start from its event loop, so the
    // child is waited for on a thread of its own.
    std::thread child([&] {
        status = std::system(command.c_str());
        ended = true;
    });
    const size_t from = LogText().size();
    const bool endedInTime = RunEventLoopUntil([&] { return ended.load(); }, 20s);
    if (!endedInTime) {
        std::ifstream pid(pidFile);
        int number = 0;
        if (pid >> number && number > 0)
            kill(number, SIGTERM);
    }
    child.join();
    ASSERT_TRUE(endedInTime) << "the second start kept running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("velkprog-demo is already running for this installation; its window was "
                        "brought to the front."),
              std::string::npos)
        << said;
    EXPECT_TRUE(WaitForLog("The program was started again; this window is the one running.", from));
    EXPECT_FALSE(WindowGone());
}

// The demo says first that its box is virtual: plain text, not red like an
// error.
TEST(AppStart, DemoFirstLineIsInformation)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    const size_t from = LogText().size();
    StartDemo(*frame, "QZ8N16");
    const wxString line =
        "Demo: the programmer box is virtual (a simulated QZ8N16 target); no hardware is used.";
    ASSERT_TRUE(WaitForLog("Open \"" + GetConfigDir() + kJob + "\" success.", from));
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    ASSERT_NE(log, nullptr);
    const size_t at = log->GetText().find(line, from);
    ASSERT_NE(at, wxString::npos);
    constexpr int kPlainStyle = 0;
    EXPECT_EQ(log->GetStyleAt(static_cast<int>(at)), kPlainStyle);
    EXPECT_EQ(log->GetStyleAt(static_cast<int>(at + line.size() - 1)), kPlainStyle);

    // The demo's board menu takes the board off its box and puts one on, and
    // its mark follows the box.
    VirtualBench bench = MakeVirtualBench();
    AddDemoBoardMenu(*frame, bench.box);
    wxMenuBar* bar = frame->GetMenuBar();
    const int id = bar->FindMenuItem("Demo", kDemoBoardItemText);
    ASSERT_NE(id, wxNOT_FOUND);
    wxMenuItem* item = bar->FindItem(id);
    for (const bool placed : {false, true}) {
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetInt(placed ? 1 : 0);
        frame->ProcessWindowEvent(click);
        EXPECT_EQ(bench.box->TargetPlaced(), placed);
        frame->UpdateWindowUI();
        bar->UpdateMenus();
        EXPECT_EQ(item->IsChecked(), placed);
    }
}

// The toolkit does not load the OpenGL drivers at start-up unless the user
// set its OpenGL setting himself; the program's own setting is not passed on
// to the programs it starts.
TEST(AppStart, ToolkitOpenGlProbe)
{
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)),
                             std::istreambuf_iterator<char>());
    const bool openGlLoaded = mapped.find("/libGLX") != std::string::npos;
    const char* setting = std::getenv("GDK_GL");
    if (g_userGlSetting) {
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(setting, *g_userGlSetting);
        EXPECT_TRUE(openGlLoaded) << "the user's setting rules: the toolkit probes as usual";
    } else {
        EXPECT_EQ(setting, nullptr) << setting;
        EXPECT_FALSE(openGlLoaded);
    }
}

// Not a test: with the arguments "screenshots DIR" the save-changes question
// is shown over the window and the screen saved to DIR, for a person to look at.
void TakeScreenshots(const std::string& folder)
{
    MainFrame* frame = MainFrame::Instance();
    RunEventLoopUntil([&] { return frame->IsShownOnScreen(); });
    LoadTheJob(frame);
    ClickCheckBox(*frame, "m_checkBoxBlankCheck");
    frame->SetModalFunction([&](wxDialog& dialog) {
        dialog.Show();
        RunEventLoopFor(800ms);
        const std::string command = "import -window root '" + folder + "/save-changes.png'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not take the screenshot\n");
        dialog.Hide();
        return static_cast<int>(wxID_CANCEL);
    });
    PressMenu(0, 4);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CASE | screenshots DIR\n", argv[0]);
        return 2;
    }
    g_case = argv[1];
    const bool screenshots = g_case == "screenshots" && argc > 2;
    // Each case runs alone in its process.
    std::string test = "AppStart.LeavingWithOrWithoutUnsavedChanges";
    if (g_case == "SecondStart")
        test = "AppStart.SecondStartRaisesTheFirst";
    else if (g_case == "DemoFirstLine")
        test = "AppStart.DemoFirstLineIsInformation";
    else if (g_case == "ToolkitGl" || g_case == "ToolkitGlUserSetting")
        test = "AppStart.ToolkitOpenGlProbe";
    if (const char* setting = std::getenv("GDK_GL"))
        g_userGlSetting = setting;
    ::testing::GTEST_FLAG(filter) = test;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "FAILED: this test needs a display; run it under xvfb-run.\n");
        return 1;
    }

    char pattern[] = "/tmp/velkprog-appstart-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 1;
    g_scratch = made;
    fs::create_directories(g_scratch / "home");
    fs::create_directories(g_scratch / "run");
    fs::permissions(g_scratch / "run", fs::perms::owner_all);
    setenv("HOME", (g_scratch / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME"); // the traceability log goes there too
    // The lock and socket of the running program go here; a second start
    // inherits this environment.
    setenv("XDG_RUNTIME_DIR", (g_scratch / "run").c_str(), 1);
    fs::create_directories(g_scratch / "install" / "app");
    fs::copy(VELK_STAGE_APP_DIR, g_scratch / "install" / "app", fs::copy_options::recursive);
    SetAppDirForTesting((g_scratch / "install").string());

    const int result = RunStartedApp(argc, argv, [&] {
        if (!screenshots)
            return RUN_ALL_TESTS();
        TakeScreenshots(argv[2]);
        return 0;
    });
    std::error_code ignored;
    fs::remove_all(g_scratch, ignored);
    return result;
}
