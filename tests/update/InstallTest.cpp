// The installation run for real: the install script over a scratch
// installation whose path holds a space, quotes, "$" and a backslash.

#include "UpdateFixture.h"

#include "InstallScript.h"
#include "PosixProcess.h"
#include "UpdateNetwork.h"
#include "ZipBuilder.h"
#include "settings/AppConfigFile.h"

#include <wx/filefn.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using Kind = UpdateOutcome::Kind;
using Clock = std::chrono::steady_clock;

// Adds an old installation to the fixture's folder, with contents that differ from those of the
// new package. After a run, the text of a file therefore tells whether it was replaced, kept or
// removed.
class Installation : public UpdateFixture {
protected:
    Installation()
    {
        // scratch.Write takes paths relative to the scratch folder, so the scratch part is cut off
        // the front of appDir. The same cut appears wherever this file reads or writes inside the
        // installation.
        const wxString inside = appDir.Mid(scratch.Path().length());
        scratch.Write(inside + "velkprog", "old program");
        scratch.Write(inside + kUpdateNetworkLibrary, "old component");
        scratch.Write(inside + "app/config/default.pcf", "old template");
        scratch.Write(inside + "app/config/mine.pcf", "the user's job");
        scratch.Write(inside + "app/language.mo", "old texts");
        scratch.Write(inside + "app/device/QZ8/old.dvc", "old description");
        scratch.Write(inside + "app/resource/tool.png", "old bitmap");
    }

    std::string Installed(const wxString& relative) const
    {
        return scratch.Read(appDir.Mid(scratch.Path().length()) + relative);
    }

    // Waits (at most 20 s) for the restarted program's mark.
    bool WaitForRestart() const
    {
        // The mark is written by the new program itself, into the folder it was started from, so
        // finding it proves that the installed file ran. A mark left from an earlier run would end
        // the wait at once and has to be removed first.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!wxFileExists(appDir + "started.txt")) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(Installation, TheScriptWaitsInstallsRecordsTheVersionAndRestarts)
{
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    ASSERT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);

    // The running program stands in as a child that ends a little later.
    ChildProcessOptions sleeper;
    // With exec the shell becomes the sleep, so the pid handed to the installation belongs to the
    // process that really lasts the second.
    sleeper.arguments = {"/bin/sh", "-c", "exec sleep 1"};
    auto program = PosixProcess::Start(sleeper);
    ASSERT_TRUE(program);
    const UpdateOutcome outcome = update.InstallUpdate(program->GetPid());
    ASSERT_EQ(outcome.kind, Kind::Installing) << outcome.text;
    EXPECT_TRUE(wxFileExists(update.GetScriptPath()));

    // Nothing is replaced while the program still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Installed("velkprog"), "old program");
    // Reaping it lets the script see it gone.
    while (program->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    ASSERT_TRUE(WaitForRestart()) << scratch.Read(appDir.Mid(scratch.Path().length()) +
                                                  "app_update/update.log");
    // Two treatments are told apart here. In app/config the new files are laid over the old ones,
    // so default.pcf changes and mine.pcf stays. The folder app/device is exchanged as a whole, so
    // old.dvc is gone although the package never mentions it.
    EXPECT_EQ(Installed("app/config/default.pcf"), "new template");
    EXPECT_EQ(Installed("app/config/mine.pcf"), "the user's job");
    EXPECT_EQ(Installed("app/language.mo"), "old texts") << "not in the package: untouched";
    EXPECT_EQ(Installed(kUpdateNetworkLibrary), "old component") << "not in the package: untouched";
    EXPECT_EQ(Installed("app/resource/tool.png"), "old bitmap") << "not in the package: untouched";
    EXPECT_EQ(Installed("app/device/QZ8/new.dvc"), "new description");
    EXPECT_FALSE(wxFileExists(appDir + "app/device/QZ8/old.dvc")) << "the folder was replaced";
    // The old file held "old program", which lacks this word, so finding it shows that the new
    // start script is in place.
    EXPECT_NE(Installed("velkprog").find("started"), std::string::npos);
    struct stat status;
    ASSERT_EQ(stat((appDir + "velkprog").fn_str(), &status), 0);
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a stray
    // setuid bit would show up as 04755 and fail the comparison.
    EXPECT_EQ(status.st_mode & 07777, 0755u) << "executable, never setuid from the archive";

    // The settings are read from the disk again after the run. The version has moved from 1.3 to
    // 1.4, while the language, the server and the key show that recording it left the other values
    // alone.
    const AppConfigFile settings(appDir + "app/app.prog");
    EXPECT_EQ(settings.GetVersion(), "1.4");
    EXPECT_EQ(settings.GetLanguage(), "ch");
    EXPECT_EQ(settings.GetUpdateServer(), server.BaseUrl());
    EXPECT_EQ(settings.GetUpdatePublicKey(), PublicKeyHex());

    // The same update is not offered again.
    EXPECT_EQ(MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpToDate);
}

// A package that brings the update network component installs it beside the
// program, so a new program never meets an old component.
TEST_F(Installation, ThePackagesUpdateComponentIsInstalledBesideTheProgram)
{
    // The mode is a full Unix one: 0100000 marks a regular file and 0755 is its permissions. The
    // first entry is a shell script that leaves the mark WaitForRestart looks for.
    Publish("1.4", BuildZip({
                       {"velkprog",
                        "#!/bin/sh\nprintf started >\"$(dirname \"$0\")/started.txt\"\n", 0100755},
                       {kUpdateNetworkLibrary, "new component", 0100755},
                   }));
    UpdateManager& update = MakeManager();
    ASSERT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);
    // The program to wait for has ended already.
    ChildProcessOptions ended;
    ended.arguments = {"/bin/true"};
    auto program = PosixProcess::Start(ended);
    ASSERT_TRUE(program);
    // IsAlive also collects the ended child. Until that happens its pid would still exist as a
    // zombie, and the script would go on waiting for it.
    while (program->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(update.InstallUpdate(program->GetPid()).kind, Kind::Installing);
    ASSERT_TRUE(WaitForRestart()) << scratch.Read(appDir.Mid(scratch.Path().length()) +
                                                  "app_update/update.log");
    EXPECT_EQ(Installed(kUpdateNetworkLibrary), "new component");
    struct stat status;
    ASSERT_EQ(stat((appDir + kUpdateNetworkLibrary).fn_str(), &status), 0);
    // The archive asked for 0755, but the component gets 0644: the mode comes from the
    // installation, and a shared library needs no execute permission to be loaded.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// The version goes into the settings as the settings file writes values, so
// it reads back exactly, whatever its characters.
TEST_F(Installation, AnyVersionTextReadsBackFromTheSettings)
{
    // The texts aim at the two layers a version passes through, the shell script and the settings
    // file. The leading blank and the outer quotes are lost if a value is written bare, "$HOME"
    // and the single quotes test the shell quoting, and the last one is "v" with an accented e in
    // UTF-8.
    const wxString versions[] = {
        "2.0",        "2.0 beta",    " leading blank",    "say \"hi\"",
        "\"quoted\"", "back\\slash", "$HOME and 'quote'", wxString::FromUTF8("v\xc3\xa9")};
    // A program that has already ended.
    ChildProcessOptions ended;
    // One ended process serves all the rounds. Its pid is collected before the first script
    // starts, so no script has to wait for it.
    ended.arguments = {"/bin/true"};
    auto program = PosixProcess::Start(ended);
    ASSERT_TRUE(program);
    while (program->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const wxString& version : versions) {
        SCOPED_TRACE(version.ToStdString());
        // Without this, the mark of the round before would satisfy WaitForRestart at once, and the
        // settings would be read before the script had changed them.
        wxRemoveFile(appDir + "started.txt");
        // The plan is filled in by hand, without a server or an update check, so that a version
        // can be tried directly. The staging folder then needs only the program, which is written
        // anew for each round.
        InstallScriptPlan plan;
        plan.appDir = appDir;
        plan.stagingDir = appDir + "app_update";
        plan.programName = "velkprog";
        plan.version = version;
        plan.applicationPid = program->GetPid();
        scratch.Write(appDir.Mid(scratch.Path().length()) + "app_update/velkprog",
                      "#!/bin/sh\n: >\"$(dirname \"$0\")/started.txt\"\n");
        ASSERT_TRUE(WriteInstallScript(plan, appDir + "update.sh"));
        ChildProcessOptions options;
        options.arguments = {"/bin/sh", (appDir + "update.sh").ToStdString()};
        options.workingDirectory = appDir;
        options.outputLogPath = scratch.PathOf("install.log");
        auto script = PosixProcess::Start(options);
        ASSERT_TRUE(script);
        ASSERT_TRUE(WaitForRestart());
        // Reading the settings straight after the mark relies on the script recording the version
        // before it starts the program.
        const AppConfigFile settings(appDir + "app/app.prog");
        EXPECT_EQ(settings.GetVersion(), version);
        EXPECT_EQ(settings.GetFirmwareVersion(), "1.0.0.0");
        EXPECT_EQ(settings.GetLanguage(), "ch");
    }
}

// A folder whose new version cannot be moved in (a full or read-only disk):
// a stand-in mv fails that one move. The old folder comes back and the log
// says so; nothing named *.update-old is left behind.
TEST_F(Installation, AFailedMoveOfANewFolderPutsTheOldOneBack)
{
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    ASSERT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);
    const wxString tools = scratch.PathOf("tools/");
    // The loop leaves the last argument in "last", and the pattern looks at the first and last
    // arguments joined. Moving app/device.update-new to app/device gives a text with ".update-new"
    // that ends in "/app/device", so it fails. Moving app/device.update-old back does not match
    // and goes on to the real mv, called by its full path because the bare name would find this
    // script again.
    scratch.Write("tools/mv", "#!/bin/sh\n"
                              "for last; do :; done\n"
                              "case \"$1$last\" in\n"
                              "*.update-new*/app/device) echo 'mv: disk full' >&2; exit 1 ;;\n"
                              "esac\n"
                              "exec /bin/mv \"$@\"\n");
    // The search through PATH passes over a file that is not executable, and the real mv would
    // then be used without a word.
    ASSERT_EQ(chmod((tools + "mv").fn_str(), 0755), 0);

    ChildProcessOptions ended;
    ended.arguments = {"/bin/true"};
    auto program = PosixProcess::Start(ended);
    ASSERT_TRUE(program);
    while (program->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The script is written and started here instead of through InstallUpdate, because the test
    // has to set the PATH it runs with. The staging folder, script and log are still the manager's
    // own paths, so the checked package is what gets installed.
    InstallScriptPlan plan;
    plan.appDir = appDir;
    plan.stagingDir = update.GetStagingFolder();
    plan.programName = "velkprog";
    plan.version = "1.4";
    plan.applicationPid = program->GetPid();
    ASSERT_TRUE(WriteInstallScript(plan, update.GetScriptPath()));
    ChildProcessOptions options;
    options.arguments = {"/usr/bin/env", "PATH=" + tools.ToStdString() + ":/usr/bin:/bin",
                         "/bin/sh", update.GetScriptPath().ToStdString()};
    options.workingDirectory = appDir;
    options.outputLogPath = update.GetInstallLogPath();
    auto script = PosixProcess::Start(options);
    ASSERT_TRUE(script);
    ASSERT_TRUE(WaitForRestart());
    // The mark only shows that the program was started. Waiting for the script to end makes sure
    // the log is complete before it is searched.
    while (script->IsAlive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const std::string log = scratch.Read(update.GetInstallLogPath().Mid(scratch.Path().length()));
    EXPECT_NE(log.find("Moving the new " + std::string((appDir + "app/device").ToStdString()) +
                       " into place failed; the old folder was restored."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The update was not installed completely."), std::string::npos) << log;
    // The old description being back, and the new one absent, shows that the folder was restored
    // whole and not mixed.
    EXPECT_EQ(Installed("app/device/QZ8/old.dvc"), "old description");
    EXPECT_FALSE(wxFileExists(appDir + "app/device/QZ8/new.dvc"));
    EXPECT_FALSE(wxDirExists(appDir + "app/device.update-old"));
    EXPECT_FALSE(wxDirExists(appDir + "app/device.update-new"));
    // The program is restarted even after a failed installation, but the version is not recorded,
    // so the settings still say 1.3.
    EXPECT_EQ(AppConfigFile(appDir + "app/app.prog").GetVersion(), "1.3")
        << "an update not installed whole is offered again";
}

TEST_F(Installation, TheScriptIsPlainShellWithEveryPathQuoted)
{
    InstallScriptPlan plan;
    plan.appDir = appDir;
    plan.stagingDir = appDir + "app_update";
    plan.programName = "velkprog";
    plan.version = "1.4";
    // The script is only built and read as text here, never run, so any number serves as the pid.
    plan.applicationPid = 42;
    const std::string script = BuildInstallScript(plan);
    // rfind with position 0 can match only at the very start, so this says that the script begins
    // with the line.
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    // A carriage return would become part of the interpreter's name or of a command's last word.
    EXPECT_EQ(script.find('\r'), std::string::npos);
    // A single quote cannot stand inside a single-quoted shell text. Each one is written as '\''
    // instead, which closes the text, adds an escaped quote and opens it again, so 'q' becomes
    // '\''q'\''. The double quotes, "$HOME" and the backslash need no change, because the shell
    // leaves them alone between single quotes.
    EXPECT_NE(script.find("app_dir='" + std::string(scratch.Path().ToStdString()) +
                          "inst '\\''q'\\'' \"d\" $HOME \\x/'\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("app_pid=42\n"), std::string::npos);
}

} // namespace
