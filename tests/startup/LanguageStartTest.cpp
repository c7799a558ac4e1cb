// The language chosen by the settings file at start-up and written back at
// exit. Each variant is a fresh process (CTest runs this program once per
// variant, named by its first argument), so the real start-up path runs: the
// settings read while the window is built, the texts applied before it is
// shown, the deferred title and radio tick; and the test ends by closing the
// window as the user does, after which the settings file is read back.

#include "AppPaths.h"
#include "ConfirmMessageDialog.h"
#include "DeviceSetup.h"
#include "EventLoop.h"
#include "LanguageManager.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "StartedApp.h"
#include "ToolIds.h"
#include "VelkApp.h"
#include "VirtualBench.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The settings file around the language line: comments, another section,
// blanks around a separator and a UTF-8 title, which a save must keep byte
// for byte.
const std::string kBefore = "; installation settings\n"
                            "[AppSettings]\n";
const std::string kAfter = "PromgramConfig=default.pcf\n"
                           "AppTitle = Velk \xE7\xBC\x96\xE7\xA8\x8B\xE5\x99\xA8 2\n"
                           "Version=2.5.1\n"
                           "fw_Version=1.0.0.7\n"
                           "\n"
                           "[Other]\n"
                           "Kept=yes ; untouched\n";

struct Variant {
    const char* name;
    // The settings file as installed; nullopt: no file at all.
    std::optional<std::string> settings;
    bool startsInChinese;
    // Switch to the other language from the View menu before closing.
    bool switchBeforeClosing;
    // The settings file after closing.
    std::string written;
    const char* title;
    // What another process writes over the settings file while the program
    // runs, before it is closed; nullopt: nothing.
    std::optional<std::string> editedDuringRun = std::nullopt;
    // A text the log shows after start-up; empty: none looked for.
    std::string logged = "";
    // The installation is a package's: `settings` is the user's own copy in
    // $XDG_CONFIG_HOME, and the installation's settings stay as installed.
    bool packaged = false;
};

std::string Settings(const std::string& languageLine)
{
    return kBefore + languageLine + kAfter;
}

std::string LongLineSettings()
{
    return kBefore + "Language=ch\nNote=" + std::string(70 * 1024, 'x') + "\n" + kAfter;
}

const std::string kTitle = "Velk \xE7\xBC\x96\xE7\xA8\x8B\xE5\x99\xA8 2";

// The settings a package installs, and a user's copy made by an older
// version of the package, which still names that version.
const std::string kPackagedSettings = Settings("Language=en\n");
std::string UserCopyFromAnOlderPackage(const std::string& languageLine)
{
    std::string text = Settings(languageLine);
    text.replace(text.find("Version=2.5.1"), 13, "Version=0.0.1");
    text.replace(text.find("fw_Version=1.0.0.7"), 18, "fw_Version=0.0.0.1");
    return text;
}

std::vector<Variant> Variants()
{
    return {
        {"ch", Settings("Language=ch\n"), true, false, Settings("Language=ch\n"), kTitle.c_str()},
        {"CH", Settings("Language=CH\n"), false, false, Settings("Language=en\n"), kTitle.c_str()},
        {"missing-file", std::nullopt, false, false, "[AppSettings]\nLanguage=en\n", ""},
        // wxFileConfig adds a missing key after the group's last entry.
        {"missing-key", Settings(""), false, false,
         kBefore + "PromgramConfig=default.pcf\n"
                   "AppTitle = Velk \xE7\xBC\x96\xE7\xA8\x8B\xE5\x99\xA8 2\n"
                   "Version=2.5.1\n"
                   "fw_Version=1.0.0.7\n"
                   "Language=en\n"
                   "\n"
                   "[Other]\n"
                   "Kept=yes ; untouched\n",
         kTitle.c_str()},
        {"switch-to-chinese", Settings("Language=en\n"), false, true, Settings("Language=ch\n"),
         kTitle.c_str()},
        {"switch-to-english", Settings("Language=ch\n"), true, true, Settings("Language=en\n"),
         kTitle.c_str()},
        // The keys read when they are needed may be edited during the run;
        // the save at exit keeps the edit.
        {"edited-during-run", Settings("Language=en\n"), false, true,
         Settings("Language=ch\n") + "[Update]\nServerAddress=https://edited.example\n",
         kTitle.c_str(),
         Settings("Language=en\n") + "[Update]\nServerAddress=https://edited.example\n"},
        // A line past 64 KiB: the file is not read, the log says why, and the
        // file is left as it is.
        {"long-line", LongLineSettings(), false, true, LongLineSettings(), "", std::nullopt,
         "line 4: the line is longer than 65536 bytes; the file is not read."},
        // A package's installation: the language comes from and goes to the
        // user's copy, the versions from the installation, which stays as is.
        {"packaged", UserCopyFromAnOlderPackage("Language=ch\n"), true, true,
         UserCopyFromAnOlderPackage("Language=en\n"), kTitle.c_str(), std::nullopt, "", true},
    };
}

Variant g_variant;
std::filesystem::path g_settingsPath;
std::filesystem::path g_installedSettingsPath;

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

wxMenu* LanguageMenu(MainFrame* frame)
{
    return frame->GetMenuBar()->GetMenu(1)->GetMenuItems().GetLast()->GetData()->GetSubMenu();
}

void ExpectLanguage(MainFrame* frame, bool chinese)
{
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabelText(0), chinese ? wxString::FromUTF8("文件") : "File");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0),
              chinese ? wxString::FromUTF8("未连接") : "Disconnected");
    EXPECT_EQ(LanguageMenu(frame)->FindItemByPosition(0)->IsChecked(), chinese);
    EXPECT_EQ(LanguageMenu(frame)->FindItemByPosition(1)->IsChecked(), !chinese);
}

TEST(LanguageStart, StartsInTheLanguageTheSettingsChoose)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->IsShownOnScreen(); }));
    RunEventLoopFor(100ms);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(g_variant.title));
    ExpectLanguage(frame, g_variant.startsInChinese);
    if (!g_variant.logged.empty()) {
        auto* log = dynamic_cast<wxStyledTextCtrl*>(wxWindow::FindWindowByName("stcwindow", frame));
        ASSERT_NE(log, nullptr);
        EXPECT_NE(log->GetText().find(wxString::FromUTF8(g_variant.logged)), wxString::npos)
            << log->GetText();
        EXPECT_EQ(frame->GetAppVersion(), "");
    } else if (g_variant.settings) {
        EXPECT_EQ(frame->GetAppVersion(), "2.5.1");
        EXPECT_EQ(frame->GetFirmwareVersion(), "1.0.0.7");
    } else {
        EXPECT_EQ(frame->GetAppVersion(), "");
    }
}

TEST(LanguageStart, ClosingWritesTheLanguageAndKeepsEverythingElse)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    if (g_variant.switchBeforeClosing) {
        wxMenuItem* item =
            LanguageMenu(frame)->FindItemByPosition(g_variant.startsInChinese ? 1 : 0);
        item->Check(true);
        wxCommandEvent click(wxEVT_MENU, item->GetId());
        click.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(click);
        ExpectLanguage(frame, !g_variant.startsInChinese);
    }
    if (g_variant.editedDuringRun) {
        // Another process replaces the file, as an editor saves it.
        const std::filesystem::path edited = g_settingsPath.parent_path() / "edited.prog";
        std::ofstream(edited, std::ios::binary) << *g_variant.editedDuringRun;
        const std::string command = "cp '" + edited.string() + "' '" + g_settingsPath.string() +
                                    ".new' && mv '" + g_settingsPath.string() + ".new' '" +
                                    g_settingsPath.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    EXPECT_TRUE(frame->Close());
    ASSERT_TRUE(RunEventLoopUntil([] { return wxTheApp->GetTopWindow() == nullptr; }, 5s));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(ReadBytes(g_settingsPath), g_variant.written);
    if (g_variant.packaged) {
        EXPECT_EQ(ReadBytes(g_installedSettingsPath), kPackagedSettings);
    }
}

// Not a test: with the arguments "screenshots DIR" the program shows every
// page and menu in both languages and saves each screen to DIR, for a person
// to look at after changing texts or layouts.
void TakeScreenshots(const std::string& folder)
{
    MainFrame* frame = MainFrame::Instance();
    RunEventLoopUntil([&] { return frame->IsShownOnScreen(); });
    RunEventLoopFor(300ms);
    const auto shoot = [&](const std::string& name) {
        RunEventLoopFor(400ms);
        const std::string command = "import -window root '" + folder + "/" + name + ".png'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not take %s\n", name.c_str());
    };
    const auto press = [&](const char* tool) {
        wxCommandEvent event(wxEVT_TOOL, ToolId(tool));
        event.SetEventObject(frame->GetToolBar());
        frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
    };
    wxUIActionSimulator input;
    for (int language : {1, 0}) {
        const std::string tag = language == 0 ? "zh" : "en";
        wxMenuItem* item = LanguageMenu(frame)->FindItemByPosition(language);
        item->Check(true);
        wxCommandEvent click(wxEVT_MENU, item->GetId());
        frame->GetEventHandler()->ProcessEvent(click);
        press("goto_home");
        shoot(tag + "-home");
        press("goto_settings");
        shoot(tag + "-settings");
        press("goto_data");
        auto* notebook =
            dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("m_notebookData", frame));
        for (size_t page = 0; notebook && page < notebook->GetPageCount(); ++page) {
            notebook->SetSelection(page);
            shoot(tag + "-data-" + std::to_string(page));
        }
        press("goto_home");
        struct Question {
            int kind;
            const char* title;
            const char* prompt;
            int32_t mode;
        };
        for (const Question& question :
             {Question{2, "New Config", "Config Name:", ConfirmMessageDialog::InputOnly},
              Question{4, "Encrypt", "Encrypt chip now", ConfirmMessageDialog::Confirmation},
              Question{6, "Select binary file", "Binary File",
                       ConfirmMessageDialog::InputAndBrowse}}) {
            auto* dialog =
                new ConfirmMessageDialog(frame, question.title, question.prompt, question.mode);
            LanguageManager::Instance().ApplyToConfirmDialog(dialog, question.kind);
            dialog->Show();
            shoot(tag + "-confirm-" + std::to_string(question.kind));
            dialog->Destroy();
        }
        for (int menu = 0; menu < 4; ++menu) {
            frame->Raise();
            RunEventLoopFor(200ms);
            input.Char(WXK_F10);
            for (int right = 0; right < menu; ++right)
                input.Char(WXK_RIGHT);
            shoot(tag + "-menu-" + std::to_string(menu));
            if (menu == 1) {
                // Down to the Language item (keys pass over separators) and
                // into its sub-menu.
                for (int down = 0; down < 4; ++down)
                    input.Char(WXK_DOWN);
                input.Char(WXK_RIGHT);
                shoot(tag + "-menu-language");
            }
            input.Char(WXK_ESCAPE);
            input.Char(WXK_ESCAPE);
            input.Char(WXK_ESCAPE);
            RunEventLoopFor(200ms);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VARIANT\n", argv[0]);
        return 2;
    }
    const bool screenshots = std::string(argv[1]) == "screenshots" && argc > 2;
    bool found = screenshots;
    if (screenshots)
        g_variant = Variants()[0];
    for (const Variant& variant : Variants()) {
        if (variant.name == std::string(argv[1])) {
            g_variant = variant;
            found = true;
        }
    }
    if (!found) {
        std::fprintf(stderr, "no variant %s\n", argv[1]);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "FAILED: this test needs a display; run it under xvfb-run.\n");
        return 1;
    }

    char pattern[] = "/tmp/velkprog-start-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 1;
    const std::filesystem::path scratch(made);
    std::filesystem::create_directories(scratch / "home");
    setenv("HOME", (scratch / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME"); // the traceability log goes there too
    std::filesystem::create_directories(scratch / "install" / "app");
    std::filesystem::copy(VELK_STAGE_APP_DIR, scratch / "install" / "app",
                          std::filesystem::copy_options::recursive);
    g_settingsPath = scratch / "install" / "app" / "app.prog";
    g_installedSettingsPath = g_settingsPath;
    std::filesystem::remove(g_settingsPath);
    if (g_variant.packaged) {
        std::ofstream(g_installedSettingsPath, std::ios::binary) << kPackagedSettings;
        std::ofstream(scratch / "install" / "app" / "package-managed");
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        g_settingsPath = scratch / "config" / "velkprog" / "app.prog";
        std::filesystem::create_directories(g_settingsPath.parent_path());
    }
    if (g_variant.settings)
        std::ofstream(g_settingsPath, std::ios::binary) << *g_variant.settings;
    SetAppDirForTesting((scratch / "install").string());

    const int result = RunStartedApp(argc, argv, [&] {
        if (!screenshots)
            return RUN_ALL_TESTS();
        TakeScreenshots(argv[2]);
        return 0;
    });
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
