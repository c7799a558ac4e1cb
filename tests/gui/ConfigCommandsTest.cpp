// The configuration and application commands through the real menus, tool
// bar, confirm dialog and combo box, against the scratch installation.

#include "AppPaths.h"
#include "CommandDriver.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "FileContents.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "WindowLookup.h"
#include "jobs/ConfigFolder.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/aboutdlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the configuration, About, manual and clean-output commands with the events the real
// controls raise, and judges them by the log, the list, the files on disk and the recorded message
// boxes. The fixture replaces the window's message box and file chooser, so both are answered
// without a person. Loads and saves finish in the event loop: a test notes the log length, gives
// the command, then waits for a line after that position. The tests share one window and one
// scratch folder, so order matters: the first needs that nothing was loaded yet, and the
// pending-load test uses a file the New Config test made.
std::vector<wxString> ListedConfigs()
{
    std::vector<wxString> names;
    if (auto* combo = FindControl<wxComboBox>("m_comboBoxUserConfig"))
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            names.push_back(combo->GetString(i));
    return names;
}

std::string ReadAll(const wxString& path)
{
    std::string contents;
    ReadFileContents(path, contents);
    return contents;
}

// ProgramTimes serves as a marker: a test sets a number in the job in memory and then looks which
// file on disk holds it. The text for a file that does not load equals none of the numbers used.
std::string RecordField(const wxString& path)
{
    ProgramConfigFile file(path);
    return file.IsOk() ? file.GetRecord().ProgramTimes : std::string("<not loaded>");
}

class ConfigCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        // Taken before the replacements go in, because the window outlives the test and has to get
        // its own functions back.
        m_savedBox = m_frame->GetMessageBoxFunction();
        m_savedChooser = m_frame->GetFileChooserFunction();
        // Each box is answered with wxOK. That is not wxYES, so a question such as "Replace it?"
        // counts as declined.
        m_frame->SetMessageBoxFunction([this](const wxString& text, const wxString& title, long) {
            m_boxes.push_back(title + ": " + text);
            return wxOK;
        });
        // m_chosen is read when the chooser is called, not now, so a test can set it at any time
        // before its command.
        m_frame->SetFileChooserFunction([this](const FileChoice& choice) {
            m_choices.push_back(choice);
            return m_chosen;
        });
        // File names are appended to this directly, so it has to end in a separator.
        m_dir = GetConfigDir();
        // Nothing empties this folder between tests: files of earlier tests are still there, and
        // create_directories accepts a folder that exists.
        m_outside = GuiTestEnvironment::s_scratch / "outside";
        fs::create_directories(m_outside);
    }
    void TearDown() override
    {
        // The replacements capture this fixture, so they must be gone from the window before it is
        // destroyed.
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->SetMessageBoxFunction(m_savedBox);
            frame->SetFileChooserFunction(m_savedChooser);
        }
    }

    // Loads a listed configuration and waits for the engine to have it.
    void Load(const wxString& name)
    {
        // Measured before the choice, so that an "Open" line left by an earlier load of the same
        // file does not end the wait.
        const size_t from = LogText().size();
        // The entry must not be the current one at this point; ChooseConfig fails the test
        // otherwise.
        ChooseConfig(name);
        ASSERT_TRUE(WaitForLog("Open \"" + m_dir + name + "\" success.", from));
        ASSERT_EQ(m_frame->Manager().ConfigPath(), m_dir + name);
    }

    // Builds the path only; the file need not exist.
    wxString Outside(const char* name) const { return (m_outside / name).string(); }

    MainFrame* m_frame = nullptr;
    MainFrame::MessageBoxFunction m_savedBox;
    FileChooserFunction m_savedChooser;
    // Entries have the form "title: text" and add up over a test; tests that loop over cases clear
    // them for each case.
    std::vector<wxString> m_boxes;
    std::vector<FileChoice> m_choices;
    // The chooser's answer. Left empty, it is what a cancelled chooser returns.
    wxString m_chosen;
    wxString m_dir;
    fs::path m_outside;
};

// Runs first in this suite: no configuration has been loaded yet.
TEST_F(ConfigCommandsTest, ListsTheFolderWithoutTheTemplateAndSavesNothingBeforeALoad)
{
    // The folder holds default.pcf as well, which is the template and is kept out of the list.
    EXPECT_EQ(ListedConfigs(), std::vector<wxString>{"qz8n16-demo.pcf"});
    ASSERT_TRUE(m_frame->Manager().ConfigPath().empty());
    // A typed name is not a loaded configuration.
    FindControl<wxComboBox>("m_comboBoxUserConfig")->SetValue("qz8n16-demo.pcf");
    // Save and Save As are both refused, and each shows the box once, hence the two equal entries
    // below.
    PressTool("save_file");
    PressMenu(0, 2);
    EXPECT_EQ(m_boxes, (std::vector<wxString>{"Information: No Config file is selected!",
                                              "Information: No Config file is selected!"}));
    // Save As is turned down before a file is asked for.
    EXPECT_TRUE(m_choices.empty());
}

TEST_F(ConfigCommandsTest, NewConfigChecksTheNameTheUserGives)
{
    struct Case {
        const char* typed;
        const char* box;     // empty: created
        const char* created; // the file made, if any
    };
    // The order counts, since each created file stays for the later cases. "abc" becomes
    // "abc.pcf", which the first case has just made, so it is refused; "ABC.pcf" clashes with the
    // same file because case is ignored. "xyz" gets the extension, while "mypcfdata" is kept as
    // typed. "default" is refused as a name, but "Default.pcf" as one that exists.
    const Case cases[] = {
        {"abc.pcf", "", "abc.pcf"},
        {"abc", "Warning: The Config name: \"abc.pcf\" is existed.", nullptr},
        {"xyz", "", "xyz.pcf"},
        {"mypcfdata", "", "mypcfdata"},
        {"default", "Warning: The Config name: \"default\" cannot be used.", nullptr},
        {"", "Warning: The Config name cannot be empty.", nullptr},
        {"   ", "Warning: The Config name cannot be empty.", nullptr},
        {"../x", "Warning: The Config name: \"../x\" cannot be used.", nullptr},
        {"sub/x", "Warning: The Config name: \"sub/x\" cannot be used.", nullptr},
        {"ABC.pcf", "Warning: The Config name: \"ABC.pcf\" is existed.", nullptr},
        {"Default.pcf", "Warning: The Config name: \"Default.pcf\" is existed.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        const std::vector<wxString> listedBefore = ListedConfigs();
        const size_t from = LogText().size();
        // The script has to be in place before the command, because the dialog runs modally inside
        // PressTool and is answered from there.
        ModalScript script([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "New Config");
            TypeInto(dialog, "m_textCtrlInput", c.typed);
            ClickButton(dialog, "m_buttonOK");
        });
        PressTool("new_file");
        EXPECT_EQ(script.shown, 1);
        if (c.created) {
            // The message is only evaluated when the check fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
            // Existence is checked on its own because ReadAll does not report a file it could not
            // read.
            EXPECT_TRUE(wxFileExists(m_dir + c.created));
            // A new configuration is a byte for byte copy of the template.
            EXPECT_EQ(ReadAll(m_dir + c.created), ReadAll(m_dir + "default.pcf"));
            EXPECT_EQ(ListedConfigs().size(), listedBefore.size() + 1);
            EXPECT_EQ(ListedConfigs().back(), c.created);
            // The command logs the creation before it returns, so this line is looked up at once;
            // the load that follows has to be waited for.
            EXPECT_NE(
                LogText().find(wxString("Config \"") + c.created + "\" create success.", from),
                wxString::npos);
            ASSERT_TRUE(WaitForLog(wxString("Open \"") + m_dir + c.created + "\" success.", from));
            EXPECT_EQ(m_frame->Manager().ConfigPath(), m_dir + c.created);
        } else {
            // Comparing the whole vector also proves that no second box appeared.
            EXPECT_EQ(m_boxes, std::vector<wxString>{c.box});
            EXPECT_EQ(ListedConfigs(), listedBefore);
            EXPECT_EQ(LogText().find("create success", from), wxString::npos);
        }
    }
    // Nothing was made outside the folder or beside it.
    EXPECT_FALSE(wxFileExists(GetAppDir() + "app/x.pcf"));
    // This is the name an empty input would give if the extension were added without a check.
    EXPECT_FALSE(wxFileExists(m_dir + ".pcf"));
    EXPECT_FALSE(wxFileExists(m_dir + "ABC.pcf"));

    // Cancel ends the command.
    m_boxes.clear();
    const std::vector<wxString> listed = ListedConfigs();
    ModalScript cancel([&](wxDialog& dialog) {
        TypeInto(dialog, "m_textCtrlInput", "cancelled");
        ClickButton(dialog, "m_buttonCancel");
    });
    // The menu item opens the same dialog as the tool used in the loop above.
    PressMenu(0, 0);
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ListedConfigs(), listed);
    EXPECT_FALSE(wxFileExists(m_dir + "cancelled.pcf"));
}

TEST_F(ConfigCommandsTest, ALoadedConfigurationShowsOnTheSettingsAndHomePages)
{
    Load("qz8n16-demo.pcf");
    // Load has already waited for the engine, so the controls are read without another wait.
    EXPECT_EQ(FindControl<wxComboBox>("m_comboBoxDevice")->GetValue(), "QZ8N16");
    EXPECT_EQ(FindControl<wxStaticText>("m_staticTextSelectedMemoryValue")->GetLabel(),
              "Flash, EEPRom");
    EXPECT_EQ(FindControl<wxStaticText>("m_staticTextDeviceValue")->GetLabel(), "QZ8N16");
}

TEST_F(ConfigCommandsTest, SaveAsLeavesTheJobsFileAndALaterSaveWritesIt)
{
    Load("qz8n16-demo.pcf");
    const wxString original = m_dir + "qz8n16-demo.pcf";
    // Changed in memory only. The 7 must reach the chosen file and not the original; the 9 set
    // later must reach the original and leave the 7 in the copy.
    m_frame->Manager().Config().ProgramTimes = "7";
    m_chosen = Outside("saved-as.pcf");
    size_t from = LogText().size();
    PressMenu(0, 2);
    ASSERT_EQ(m_choices.size(), 1u);
    EXPECT_EQ(m_choices[0].title, "Save As");
    EXPECT_EQ(m_choices[0].wildcard, "All Files (*.pcf)|*.pcf");
    EXPECT_TRUE(m_choices[0].style & wxFD_OVERWRITE_PROMPT);
    ASSERT_TRUE(WaitForLog("Save as config: \"" + m_chosen + "\".", from));
    EXPECT_EQ(RecordField(m_chosen), "7");
    EXPECT_NE(RecordField(original), "7");
    // Save As writes a copy and does not switch the job to it, which is why the later Save goes to
    // the original.
    EXPECT_EQ(m_frame->Manager().ConfigPath(), original);
    EXPECT_EQ(ListedConfigs().front(), "qz8n16-demo.pcf");

    m_frame->Manager().Config().ProgramTimes = "9";
    from = LogText().size();
    PressTool("save_file");
    ASSERT_TRUE(WaitForLog("Save config: \"" + original + "\".", from));
    EXPECT_EQ(RecordField(original), "9");
    EXPECT_EQ(RecordField(m_chosen), "7");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ConfigCommandsTest, SaveAsCompletesANameTypedWithoutTheExtension)
{
    Load("qz8n16-demo.pcf");
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // command runs.
    std::ofstream(Outside("taken.pcf")) << "not replaced";
    struct Case {
        const char* typed;
        const char* written; // null: nothing written
        const char* box;     // empty: none
    };
    // An extension counts in either case, so "upper.PCF" stays as it is. Another ending is not
    // replaced: "dotted.job" becomes "dotted.job.pcf".
    const Case cases[] = {
        {"myjob", "myjob.pcf", ""},
        {"upper.PCF", "upper.PCF", ""},
        {"dotted.job", "dotted.job.pcf", ""},
        // The chooser asked about "taken" only; the recorder declines.
        {"taken", nullptr, "Save As: The file \"%s\" already exists. Replace it?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        m_chosen = Outside(c.typed);
        const size_t from = LogText().size();
        PressMenu(0, 2);
        if (c.written) {
            ASSERT_TRUE(WaitForLog("Save as config: \"" + Outside(c.written) + "\".", from));
            EXPECT_EQ(RecordField(Outside(c.written)), m_frame->Manager().Config().ProgramTimes);
            // Where the name was completed, no second file may exist under the name as typed.
            EXPECT_TRUE(c.written == std::string(c.typed) || !fs::exists(m_outside / c.typed));
            EXPECT_TRUE(m_boxes.empty());
        } else {
            // There is no log line to wait for when nothing is written, so a queued write gets
            // time to show itself before the checks.
            RunEventLoopFor(300ms);
            EXPECT_EQ(m_boxes,
                      std::vector<wxString>{wxString::Format(c.box, Outside("taken.pcf"))});
            EXPECT_EQ(ReadAll(Outside("taken.pcf")), "not replaced");
            EXPECT_EQ(LogText().find("Save as config:", from), wxString::npos);
        }
    }
}

TEST_F(ConfigCommandsTest, SaveAsThatCannotWriteReportsAnErrorAndNoSuccess)
{
    Load("qz8n16-demo.pcf");
    // Root may write anywhere, but nothing can be made below a regular file.
    std::ofstream(Outside("plain-file")) << "x";
    // A path below a regular file cannot be created by any user, so the write fails whatever
    // rights the test runs with.
    m_chosen = Outside("plain-file") + "/out.pcf";
    const size_t from = LogText().size();
    PressMenu(0, 2);
    ASSERT_TRUE(WaitForLog("Write config file failed!", from));
    // Gives a late success line or a second box the chance to appear before both are ruled out.
    RunEventLoopFor(100ms);
    EXPECT_EQ(LogText().find("Save as config:", from), wxString::npos);
    EXPECT_EQ(m_boxes, std::vector<wxString>{"Error: Write config file failed!"});
    EXPECT_EQ(m_frame->Manager().ConfigPath(), m_dir + "qz8n16-demo.pcf");
}

TEST_F(ConfigCommandsTest, SaveDuringAPendingLoadWritesTheJobsOwnFile)
{
    Load("qz8n16-demo.pcf");
    const wxString first = m_dir + "qz8n16-demo.pcf";
    const wxString second = m_dir + "xyz.pcf"; // made by the New Config test
    ASSERT_TRUE(wxFileExists(second));
    const std::string secondBefore = ReadAll(second);
    // This unsaved change makes the window ask about saving when another configuration is chosen.
    m_frame->Manager().Config().ProgramTimes = "11";

    // The load is queued; its completion cannot run before the Save is pressed.
    const size_t from = LogText().size();
    // "Don't save" leaves the file without the 11, so finding it there later proves that the Save
    // command wrote it.
    ModalScript dontSave([](wxDialog& dialog) { ClickButton(dialog, "m_buttonDontSave"); });
    ChooseConfig("xyz.pcf");
    EXPECT_EQ(dontSave.shown, 1);
    PressTool("save_file");
    // Both waits search from the same position, so the save and the load may be logged in either
    // order.
    ASSERT_TRUE(WaitForLog("Save config: \"" + first + "\".", from));
    ASSERT_TRUE(WaitForLog("Open \"" + second + "\" success.", from));
    RunEventLoopFor(100ms);
    // The 11 belongs to the first job: it has to be in that job's file, and neither in the second
    // file nor in the job now loaded.
    EXPECT_EQ(RecordField(first), "11");
    EXPECT_EQ(ReadAll(second), secondBefore);
    EXPECT_EQ(m_frame->Manager().ConfigPath(), second);
    EXPECT_NE(m_frame->Manager().Config().ProgramTimes, "11");
    // The save of the old job says nothing about the job loaded since.
    EXPECT_FALSE(m_frame->Manager().JobChanged());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ConfigCommandsTest, ImportCopiesIntoTheFolderAndRefusesNamesItHas)
{
    const wxString demo = m_dir + "qz8n16-demo.pcf";
    // Differs from the listed file in case only, which is enough for the import to refuse it.
    const wxString uppercase = Outside("QZ8N16-DEMO.PCF");
    ASSERT_TRUE(CopyFileSafely(demo, uppercase));
    const wxString fresh = Outside("imported.pcf");
    ASSERT_TRUE(CopyFileSafely(demo, fresh));
    // A folder whose name fits the filter: it can be chosen but not copied as a file.
    fs::create_directories((m_outside / "folder.pcf").string());

    struct Case {
        wxString chosen;
        wxString box; // empty: imported
    };
    // The one import that succeeds comes last, as it lengthens the list and starts a load. The
    // template's own file gets a different message from other files already in the folder.
    const Case cases[] = {
        {uppercase, "Warning: The Config name: \"QZ8N16-DEMO.PCF\" is existed."},
        {demo, "Warning: The Config name: \"qz8n16-demo.pcf\" is existed."},
        {m_dir + "default.pcf",
         "Warning: The Config file: \"default.pcf\" is already in the config folder."},
        {Outside("folder.pcf"), "Error: Config \"folder.pcf\" import failed."},
        {fresh, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        m_boxes.clear();
        m_choices.clear();
        m_chosen = c.chosen;
        const std::vector<wxString> listedBefore = ListedConfigs();
        const size_t from = LogText().size();
        // Stops the test when the button cannot be pressed, instead of checking a command that
        // never ran.
        ASSERT_NO_FATAL_FAILURE(ClickButton(*m_frame, "m_buttonSelectConfig"));
        ASSERT_EQ(m_choices.size(), 1u);
        EXPECT_EQ(m_choices[0].title, "Select Config File");
        EXPECT_EQ(m_choices[0].folder, m_dir);
        EXPECT_EQ(m_choices[0].wildcard, "*.pcf");
        if (c.box.empty()) {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(ReadAll(m_dir + "imported.pcf"), ReadAll(fresh));
            EXPECT_EQ(ListedConfigs().back(), "imported.pcf");
            // The engine loads the chosen file itself.
            ASSERT_TRUE(WaitForLog("Open \"" + fresh + "\" success.", from));
        } else {
            EXPECT_EQ(m_boxes, std::vector<wxString>{c.box});
            EXPECT_EQ(ListedConfigs(), listedBefore);
        }
    }
    // The first case must leave no copy beside the file it clashed with, nor the folder case an
    // empty folder or file.
    EXPECT_FALSE(wxFileExists(m_dir + "QZ8N16-DEMO.PCF"));
    EXPECT_FALSE(wxDirExists(m_dir + "folder.pcf"));
    EXPECT_FALSE(wxFileExists(m_dir + "folder.pcf"));
}

TEST_F(ConfigCommandsTest, ImportingATemplateReplacesItWhole)
{
    const wxString replacement = Outside("default.pcf");
    std::string text = ReadAll(m_dir + "default.pcf");
    ASSERT_FALSE(text.empty());
    // One more line end makes the replacement differ from the installed template, so the
    // comparison below can tell the two apart.
    text += "\n";
    {
        // The block closes the stream, so the file is complete before the import reads it.
        std::ofstream out(std::string(replacement.fn_str()), std::ios::binary);
        out << text;
    }
    m_chosen = replacement;
    const size_t from = LogText().size();
    ASSERT_NO_FATAL_FAILURE(ClickButton(*m_frame, "m_buttonSelectConfig"));
    // Unlike other names the folder already has, a template from elsewhere replaces the old one
    // without a warning. It stays replaced for the tests that follow.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadAll(m_dir + "default.pcf"), text);
    ASSERT_TRUE(WaitForLog("Open \"" + replacement + "\" success.", from));
}

TEST_F(ConfigCommandsTest, CleanOutputEmptiesTheLogAndHidesTheGauge)
{
    // Log and gauge both get something to lose, so the checks cannot pass on a window that was
    // empty already.
    m_frame->Log("a line to clear", LevelInfo);
    m_frame->ShowProgress(40);
    PressMenu(1, 3);
    EXPECT_EQ(LogText(), "");
    auto* gauge = FindControl<wxGauge>("m_gaugeProgress");
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->IsShown());
    EXPECT_EQ(gauge->GetValue(), 0);
}

TEST_F(ConfigCommandsTest, AboutShowsTheVersionAndTheRightsNotice)
{
    std::vector<wxAboutDialogInfo> shown;
    m_frame->SetAboutBoxFunction([&](const wxAboutDialogInfo& info) { shown.push_back(info); });
    PressMenu(3, 2);
    // Reset before the first ASSERT, which may leave the test early: the function refers to the
    // local vector.
    m_frame->SetAboutBoxFunction({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].GetCopyright(), "Vesion: " + m_frame->GetAppVersion());
    EXPECT_EQ(m_frame->GetAppVersion(), "0.1.0");
    EXPECT_EQ(shown[0].GetDescription(), "Copyright (C) Velk. All rights reserved.");
    EXPECT_FALSE(shown[0].HasWebSite());
    EXPECT_FALSE(shown[0].HasVersion());
}

// Children of this process that are still there, finished or not: a child
// that has ended but was never waited for stays as a zombie.
int ChildProcesses()
{
    int children = 0;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries of /proc that are not processes, and processes that end during the walk, give no
        // line and are passed over.
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // The name in brackets may hold spaces and brackets itself, so reading starts after the
        // last one: "812 (a) b) S 640" leaves " S 640", state S and parent 640.
        std::istringstream rest(line.substr(close + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self)
            ++children;
    }
    return children;
}

// Sets the viewer key of the installation's settings file.
void SetManualViewer(const wxString& viewer)
{
    const wxString settings = GetAppDir() + "app/app.prog";
    std::string text = ReadAll(settings);
    const size_t key = text.find("ManualViewer=");
    // Removes the old line with its line end. With the key at 20 and the line end at 34, 34 - 20 +
    // 1 = 15 characters go.
    if (key != std::string::npos)
        text.erase(key, text.find('\n', key) - key + 1);
    // Searched only after the erase, which may have moved the section.
    const size_t section = text.find("[AppSettings]\n");
    ASSERT_NE(section, std::string::npos);
    // 14 is the length of "[AppSettings]" and its line end, so the key becomes the first line of
    // the section.
    text.insert(section + 14, "ManualViewer=" + std::string(viewer.utf8_str()) + "\n");
    std::ofstream(std::string(settings.fn_str()), std::ios::binary) << text;
}

TEST_F(ConfigCommandsTest, UserManualOpensTheStagedPdfThroughTheViewerOfTheSettings)
{
    const wxString manual = GetAppDir() + "app/readme.pdf";
    ASSERT_TRUE(wxFileExists(manual)) << "the build stages the manual";
    EXPECT_EQ(ReadAll(manual).substr(0, 5), "%PDF-");

    // A stand-in viewer that records its arguments, one a line.
    const fs::path record = m_outside / "viewer-arguments";
    // The space in the name shows that the setting is taken as one path and not split into words.
    const fs::path viewer = m_outside / "stand-in viewer";
    // The arguments go to a temporary file that is then renamed, so the record is complete as soon
    // as it exists and the wait below cannot see half of it.
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string()
                          << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string()
                          << "'\n";
    // Without the execute right the script could not be started as a program.
    fs::permissions(viewer, fs::perms::owner_all);
    SetManualViewer(viewer.string());
    PressMenu(3, 0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return fs::exists(record); }, 10s));
    // Exactly one line: the viewer gets the manual's path and no other argument.
    EXPECT_EQ(ReadAll(record.string()), std::string(manual.utf8_str()) + "\n");
    // The viewer was started without waiting for it, and is reaped once it ends.
    EXPECT_TRUE(RunEventLoopUntil([] { return ChildProcesses() == 0; }, 10s));

    // A viewer that is not there, and a manual that is not there, are logged.
    size_t from = LogText().size();
    SetManualViewer("no-such-viewer-program");
    PressMenu(3, 0);
    // This is logged before the command returns, so no wait is needed.
    EXPECT_NE(LogText().find("No viewer for the user manual: \"no-such-viewer-program\" was not "
                             "found.",
                             from),
              wxString::npos);
    SetManualViewer("");
    // The manual is moved away, not deleted, and put back below. The check in between is an
    // EXPECT, so its failure does not skip the move back.
    fs::rename(std::string(manual.fn_str()), (m_outside / "readme.pdf").string());
    from = LogText().size();
    PressMenu(3, 0);
    EXPECT_NE(LogText().find("The user manual \"" + manual + "\" is missing.", from),
              wxString::npos);
    fs::rename((m_outside / "readme.pdf").string(), std::string(manual.fn_str()));
    // Both problems are told in the log alone, without a message box.
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
