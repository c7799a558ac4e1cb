// Help → Check for Updates in the real window against an update server on
// 127.0.0.1: what the user is told, the confirm dialog, and the refusal while
// a device operation runs. The installation itself is tested with the
// update library, as answering OK here would close the window.

#include "AppPaths.h"
#include "ConfirmMessageDialog.h"
#include "DialogDriver.h"
#include "InstallationLayout.h"
#include "LanguageDriver.h"
#include "ProgramManager.h"
#include "UpdateFixture.h"
#include "WindowLookup.h"

#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Picks the update check from the real menu and compares what the user is shown with what the test
// server was asked for. A test publishes a version, makes the manager and then chooses the item,
// which hands that manager to the window. Message boxes are recorded in `boxes` by a replacement
// function, while the confirm dialog is answered by a script. Both can be examined as soon as the
// choice returns. Request counts show how far a check went: not at all, to the description, or to
// the package.
struct ShownBox {
    std::string text;
    std::string title;
    long style;
};

// Uses constructor and destructor in place of SetUp and TearDown. The destructor runs before the
// base's members go, so the window has let go of the manager by the time that is destroyed.
class UpdateCommand : public UpdateFixture {
protected:
    UpdateCommand()
    {
        frame->SetMessageBoxFunction(
            [this](const wxString& text, const wxString& title, long style) {
                // Kept as UTF-8 strings, which the test library prints readably when a comparison
                // fails. The style is stored because it tells an error from plain information.
                boxes.push_back({text.utf8_string(), title.utf8_string(), style});
                return wxOK;
            });
    }
    ~UpdateCommand() override
    {
        frame->SetMessageBoxFunction(previousBox);
        frame->SetUpdateManager(nullptr);
    }

    // The user picks Help → Check for Updates... (in the language shown).
    void ChooseCheckForUpdates(const wxString& menu = "Help",
                               const wxString& item = "Check for Updates")
    {
        // Done at each choice and not once, because a test may make a new manager between two
        // choices. MakeManager must therefore have run before this.
        frame->SetUpdateManager(manager.get());
        wxMenuBar* bar = frame->GetMenuBar();
        // The item is found by its label, so both texts must be in the language the window shows
        // at the moment; otherwise the result is wxNOT_FOUND.
        const int id = bar->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent choose(wxEVT_MENU, id);
        choose.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(choose);
    }

    MainFrame* frame = MainFrame::Instance();
    // Initialised from `frame`, so it must stay declared after it. Both are ready before the
    // constructor's body replaces the function, which is how the real one is caught.
    MainFrame::MessageBoxFunction previousBox = frame->GetMessageBoxFunction();
    std::vector<ShownBox> boxes;
};

TEST_F(UpdateCommand, EqualVersionsSayTheLatestIsInstalled)
{
    WriteSettings("1.4");
    Publish("1.4", NewPackage());
    MakeManager();
    ChooseCheckForUpdates();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You already have the latest version.");
    EXPECT_EQ(boxes[0].title, "Information");
    EXPECT_EQ(boxes[0].style, wxOK | wxICON_INFORMATION);
    // Equality is settled from the description alone, so the package is never requested.
    EXPECT_EQ(server.Requests(PackagePath()), 0);
}

// Without its network component the program still runs; the check tells
// what is missing in an error box and fetches nothing.
TEST_F(UpdateCommand, AMissingNetworkComponentIsToldInAnErrorBox)
{
    WriteSettings("1.3");
    Publish("1.4", NewPackage());
    // The folder does not exist, so the component can't be loaded from it.
    MakeManager().SetNetworkFolder(scratch.PathOf("no component here/"));
    ChooseCheckForUpdates();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match at the start only, so this is a prefix test. The rest of the
    // message, which has to name the component's file, is checked separately.
    EXPECT_EQ(boxes[0].text.rfind("The update component cannot be loaded (", 0), 0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("velk_update_net.so"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].style, wxOK | wxICON_ERROR);
    // The check ends before the first request, so not even the description is fetched.
    EXPECT_EQ(server.Requests(DescriptionPath()), 0);
}

TEST_F(UpdateCommand, AnOlderReleaseIsRefusedAndTheUserToldWhy)
{
    WriteSettings("1.3");
    Publish("1.2", NewPackage());
    MakeManager();
    ModalScript script([](wxDialog& dialog) { ClickButton(dialog, "m_buttonOk"); });
    ChooseCheckForUpdates();
    // Version 1.2 is on offer and 1.3 installed. The script counts dialogs, and none may ask about
    // going back.
    EXPECT_EQ(script.shown, 0) << "no confirmation for an older version";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You already have the latest version.\nThe server offers version "
                             "1.2, older than the installed version 1.3; it is not installed.");
    EXPECT_EQ(boxes[0].title, "Information");
    EXPECT_EQ(server.Requests(PackagePath()), 0);
}

TEST_F(UpdateCommand, FailuresAreNamedNeverTakenForTheLatestVersion)
{
    struct Case {
        const char* what;
        int status;
        int delayMs;
        const char* text;
    };
    // The first row fails by its status. The second would succeed with 200, but its answer takes
    // 8000 ms against the limit of 1000 ms set below.
    const Case cases[] = {
        {"404", 404, 0, "The server answered with status 404."},
        {"no answer in time: the window keeps going", 200, 8000, "did not answer in time"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // One fixture serves both rows, so the first row's box must go or the count of one would
        // fail in the second.
        boxes.clear();
        TestHttpServer::Answer answer;
        answer.status = row.status;
        answer.delayMs = row.delayMs;
        server.Set(DescriptionPath(), answer);
        // A fresh manager for each row; the limits are set on it before the window gets it.
        MakeManager();
        UpdateDownloadLimits limits;
        limits.descriptionTimeoutMs = 1000;
        manager->SetDownloadLimits(limits);
        const auto started = std::chrono::steady_clock::now();
        ChooseCheckForUpdates();
        // Four seconds leave room above the 1-second limit and stay well under the 8-second
        // answer, so passing shows that the limit ended the wait and not the server.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("The version description cannot be downloaded.", 0), 0u);
        // The common first sentence says what failed, and this part gives the row's own reason.
        EXPECT_NE(boxes[0].text.find(row.text), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_EQ(boxes[0].style, wxOK | wxICON_ERROR);
    }
}

TEST_F(UpdateCommand, AnOfferedUpdateIsConfirmedAndCancelRemovesTheDownload)
{
    // No settings are written here; the installed version 1.3 in the prompt below comes from the
    // fixture.
    Publish("1.4", NewPackage());
    MakeManager();
    wxString title;
    wxString prompt;
    // Starts as true, so the final check can pass only if the script ran and found the field
    // absent or hidden.
    bool input = true;
    ModalScript script([&](wxDialog& dialog) {
        title = dialog.GetTitle();
        if (auto* text = FindIn<wxStaticText>(dialog, "m_staticTextMessage"))
            prompt = text->GetLabel();
        input = FindIn<wxWindow>(dialog, "m_textCtrlInput") != nullptr &&
                FindIn<wxWindow>(dialog, "m_textCtrlInput")->IsShown();
        // The question comes after the download: the new program already lies in the staging
        // folder while the user decides, which is what Cancel has to clean up.
        EXPECT_TRUE(wxFileExists(manager->GetStagingFolder() + "/velkprog")) << "ready to install";
        ClickButton(dialog, "m_buttonCancel");
    });
    ChooseCheckForUpdates();
    EXPECT_EQ(script.shown, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(title, "Update For Application");
    EXPECT_EQ(prompt, "Do you want to update?\nInstalled version: 1.3\nOffered version: 1.4");
    // The test server is plain http on this machine: taken, with a warning.
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->GetText().find("The update server " + server.BaseUrl() +
                                  " is reached over plain http, without encryption"),
              wxString::npos);
    EXPECT_FALSE(input) << "input mode 3 shows no input field";
    // Cancel leaves neither the staging folder nor the install script behind, so nothing can be
    // installed later by accident.
    EXPECT_FALSE(wxDirExists(manager->GetStagingFolder()));
    EXPECT_FALSE(wxFileExists(manager->GetScriptPath()));
    EXPECT_TRUE(MainFrame::Instance()) << "the window stays";
}

TEST_F(UpdateCommand, RefusedWhileADeviceOperationRuns)
{
    Publish("1.4", NewPackage());
    MakeManager();
    ProgramManager& engine = frame->Manager();
    // The running pulse alone makes the window treat the engine as busy; no real operation is
    // needed.
    engine.StartProgressPulse(50);
    ChooseCheckForUpdates();
    // Stopped before the first ASSERT, which would otherwise leave the shared engine busy for
    // later tests.
    engine.StopProgressPulse();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].text, "Updates cannot be checked while a device operation runs.");
    EXPECT_EQ(server.Requests(DescriptionPath()), 0);
}

TEST_F(UpdateCommand, APackagedInstallationLeavesUpdatesToThePackageManager)
{
    Publish("1.4", NewPackage());
    MakeManager();
    // The window's installation becomes a package's; its user's folders are
    // in the scratch.
    const wxString marker = GetAppDir() + "app/" + kPackageMarkerName;
    scratch.Write("marker", "");
    // The empty marker file in the app folder is what turns this into a packaged installation.
    ASSERT_TRUE(wxCopyFile(scratch.PathOf("marker"), marker));
    // Set before the directory is applied again, so that user folders resolve into the scratch and
    // not into the real home.
    wxSetEnv("XDG_CONFIG_HOME", scratch.PathOf("user-config"));
    // The directory is the same as before; applying it once more makes the marker and the new
    // environment count.
    SetAppDirForTesting(GetAppDir());

    struct Row {
        int language;
        const char* menu;
        const char* item;
        const char* text;
    };
    // `language` is the position in the language menu, 1 for English and 0 for Chinese. Menu and
    // item texts have to match it, since the item is looked up by label.
    const Row rows[] = {
        {1, "Help", "Check for Updates",
         "This copy was installed by the package manager, which also updates it. Please "
         "update it with your package manager."},
        {0, "帮助", "检查更新",
         "此副本由软件包管理器安装，也由它更新。请使用您的软件包管理器更新。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        boxes.clear();
        ChooseLanguage(row.language);
        ChooseCheckForUpdates(wxString::FromUTF8(row.menu), wxString::FromUTF8(row.item));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(wxString::FromUTF8(boxes[0].text), wxString::FromUTF8(row.text));
        EXPECT_EQ(boxes[0].style, wxOK | wxICON_INFORMATION);
    }
    // The last row leaves the window in Chinese, and later tests look for English labels.
    ChooseLanguage(1);
    EXPECT_EQ(server.Requests(DescriptionPath()), 0) << "nothing is asked of the server";

    // Undone in the order it was set up: the marker and the variable go first, then the directory
    // is applied again so that their absence is noticed. The last check confirms that the
    // installation counts as portable once more.
    wxRemoveFile(marker);
    wxUnsetEnv("XDG_CONFIG_HOME");
    SetAppDirForTesting(GetAppDir());
    EXPECT_TRUE(IsPortableInstallation());
}

} // namespace
