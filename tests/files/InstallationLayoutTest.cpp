// Where an installation keeps the user's settings and configurations: beside
// the program in a folder the user can write, else in the user's XDG folders,
// seeded from the installation's defaults without replacing the user's own.

#include "AppPaths.h"
#include "InstallationLayout.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace {

// Builds small installations in scratch folders and checks where the program then looks for
// settings, configurations and user data. ChooseInstallationLayout picks the paths from the
// folder's permissions, the package marker and the environment; SeedUserFolders then fills the
// user's folders from the installation. The tests therefore set the variables and write the marker
// before they ask for a layout. Tests that need the user's folders write the marker, which works
// whichever user runs them. The last test goes through the path functions of AppPaths, which
// choose and seed by themselves.
constexpr uid_t kNobody = 65534;

// Sets environment variables for one test and puts the old values back.
class EnvironmentOverride {
public:
    // Each call saves the value it replaces, so a name may be set more than once.
    void Set(const wxString& name, const wxString& value)
    {
        wxString old;
        // wxGetEnv returns false for an unset variable. The empty optional records that, which
        // keeps "unset" apart from "set to an empty text".
        m_saved.push_back({name, wxGetEnv(name, &old) ? std::optional<wxString>(old)
                                                      : std::optional<wxString>()});
        wxSetEnv(name, value);
    }
    ~EnvironmentOverride()
    {
        // Backwards, so that the oldest value is restored last. If a variable went from 1 to 2 to
        // 3, the saved values are 1 and 2; restoring 2 and then 1 ends at the original.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                wxSetEnv(it->first, *it->second);
            else
                wxUnsetEnv(it->first);
        }
    }

private:
    std::vector<std::pair<wxString, std::optional<wxString>>> m_saved;
};

// A small installation: the settings, two configurations and a description.
wxString MakeInstallation(const ScratchFolder& scratch)
{
    scratch.Write("install/app/app.prog", "[AppSettings]\nLanguage=en\n");
    scratch.Write("install/app/config/default.pcf", "{\"default\": true}\n");
    scratch.Write("install/app/config/demo.pcf", "{\"demo\": true}\n");
    // Not a configuration: it lets a test see that seeding leaves device descriptions where they
    // are.
    scratch.Write("install/app/device/QZ8/QZ8N16.dvc", "scrambled");
    // The slash at the end matters, because the tests append "app/..." directly to this path.
    return scratch.PathOf("install/");
}

// The user's folders of the test: XDG variables pointing into the scratch.
void UseScratchUserFolders(EnvironmentOverride& environment, const ScratchFolder& scratch)
{
    // Only the variables are set; the folders are not created, so a test can tell whether the code
    // under test made them.
    environment.Set("XDG_CONFIG_HOME", scratch.PathOf("home/config"));
    environment.Set("XDG_DATA_HOME", scratch.PathOf("home/data"));
}

// The layout as an ordinary user sees it. Root may write anywhere, so a
// root test asks from a child process that has become nobody.
bool JudgedPortable(const wxString& appDir)
{
    if (geteuid() != 0)
        return ChooseInstallationLayout(appDir).portable;
    // Giving up root cannot be undone within a process, so a child does it and the test itself
    // stays root.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        // The exit status carries the answer: 1 for portable, 0 for not, and 2 above for a failed
        // change of user. _exit ends the child without running the exit handlers and buffer
        // flushes it inherited from the test program.
        _exit(ChooseInstallationLayout(appDir).portable ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
    // A child that crashed or could not change its user yields false, but the expectation above
    // has already failed the test by then.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(InstallationLayout, PortableOnlyWhenTheFolderCanBeWrittenAndNoPackageOwnsIt)
{
    struct Row {
        const char* what;
        mode_t folderMode;
        bool marked;
        bool portable;
    };
    // The last row pairs a writable folder with the marker, so it shows that the marker outweighs
    // the permissions.
    const std::vector<Row> rows = {
        {"a folder its user can write: portable, as always", 0777, false, true},
        {"a folder its user cannot write: the user's folders", 0555, false, false},
        {"a package's folder, even for one who may write it: the user's folders", 0777, true,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const wxString appDir = MakeInstallation(scratch);
        // Written before the modes change, since an ordinary user could not add a file to a folder
        // with mode 0555.
        if (row.marked)
            scratch.Write(wxString("install/app/") + kPackageMarkerName, "");
        // Reachable by the unprivileged child; only the mode under test differs.
        chmod(scratch.Path().fn_str(), 0755);
        // Mode 0555 takes away writing but keeps the search bits, so the app folder below can
        // still be reached and changed.
        chmod(scratch.PathOf("install").fn_str(), row.folderMode);
        chmod(scratch.PathOf("install/app").fn_str(), row.folderMode);
        EXPECT_EQ(JudgedPortable(appDir), row.portable);
        // Write permission comes back so that the folders' contents can be removed. The check
        // above is an EXPECT, so these lines run even when it fails.
        chmod(scratch.PathOf("install/app").fn_str(), 0755);
        chmod(scratch.PathOf("install").fn_str(), 0755);
    }
}

TEST(InstallationLayout, PortableKeepsEverythingBesideTheProgramAndTouchesNoUserFolder)
{
    ScratchFolder scratch;
    EnvironmentOverride environment;
    UseScratchUserFolders(environment, scratch);
    const wxString appDir = MakeInstallation(scratch);

    const InstallationLayout layout = ChooseInstallationLayout(appDir);
    ASSERT_TRUE(layout.portable);
    EXPECT_EQ(layout.settingsPath, appDir + "app/app.prog");
    EXPECT_EQ(layout.configDir, appDir + "app/config/");
    EXPECT_EQ(layout.userDataDir, appDir + "app/");
    wxString problem;
    // For a portable layout seeding succeeds without doing anything; the missing home folder below
    // proves it.
    EXPECT_TRUE(SeedUserFolders(appDir, layout, problem)) << problem;
    EXPECT_FALSE(wxDirExists(scratch.PathOf("home")));
}

TEST(InstallationLayout, UserFoldersFollowXdgAndFallBackToHome)
{
    struct Row {
        const char* what;
        // null: unset; "/x": the folder x of the scratch; else the text itself
        const char* configHome;
        const char* dataHome;
        const char* settings; // below the scratch folder
        const char* config;
        const char* data;
    };
    // The row with "relative" and "" expects the same paths as the unset row: a value that is not
    // an absolute path counts as no value.
    const std::vector<Row> rows = {
        {"the XDG variables name the folders", "/xdg-config", "/xdg-data",
         "xdg-config/velkprog/app.prog", "xdg-config/velkprog/config/", "xdg-data/velkprog/"},
        {"unset: below home", nullptr, nullptr, "home/.config/velkprog/app.prog",
         "home/.config/velkprog/config/", "home/.local/share/velkprog/"},
        {"relative or empty values are ignored, as the standard says", "relative", "",
         "home/.config/velkprog/app.prog", "home/.config/velkprog/config/",
         "home/.local/share/velkprog/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const wxString appDir = MakeInstallation(scratch);
        // The marker rules out the portable layout, which this writable folder would otherwise
        // get.
        scratch.Write(wxString("install/app/") + kPackageMarkerName, "");
        EnvironmentOverride environment;
        // The fallback paths start at HOME, so it has to point into the scratch folder as well.
        environment.Set("HOME", scratch.PathOf("home"));
        for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", row.configHome},
                                          std::pair{"XDG_DATA_HOME", row.dataHome}}) {
            // Called only to save the old value, since Set cannot unset a variable. The lines
            // below then give the real state: null unsets it, "/xdg-config" becomes the folder
            // xdg-config of the scratch, and other texts are used as they are.
            environment.Set(name, "");
            if (!value)
                wxUnsetEnv(name);
            else
                wxSetEnv(name, value[0] == '/' ? scratch.PathOf(value + 1) : wxString(value));
        }
        const InstallationLayout layout = ChooseInstallationLayout(appDir);
        EXPECT_FALSE(layout.portable);
        // Only the choice of paths is tested; nothing is seeded, so these files and folders need
        // not exist.
        EXPECT_EQ(layout.settingsPath, scratch.PathOf(row.settings));
        EXPECT_EQ(layout.configDir, scratch.PathOf(row.config));
        EXPECT_EQ(layout.userDataDir, scratch.PathOf(row.data));
    }
}

TEST(InstallationLayout, FirstStartCopiesTheDefaultsAndLaterStartsKeepTheUsersFiles)
{
    ScratchFolder scratch;
    EnvironmentOverride environment;
    UseScratchUserFolders(environment, scratch);
    const wxString appDir = MakeInstallation(scratch);
    scratch.Write(wxString("install/app/") + kPackageMarkerName, "");
    const InstallationLayout layout = ChooseInstallationLayout(appDir);
    ASSERT_FALSE(layout.portable);
    wxString problem;

    // First start: the user gets copies of the settings and every configuration.
    ASSERT_TRUE(SeedUserFolders(appDir, layout, problem)) << problem;
    EXPECT_EQ(scratch.Read("home/config/velkprog/app.prog"), scratch.Read("install/app/app.prog"));
    EXPECT_EQ(scratch.Read("home/config/velkprog/config/default.pcf"),
              scratch.Read("install/app/config/default.pcf"));
    EXPECT_EQ(scratch.Read("home/config/velkprog/config/demo.pcf"),
              scratch.Read("install/app/config/demo.pcf"));
    EXPECT_FALSE(wxFileExists(scratch.PathOf("home/config/velkprog/config/QZ8N16.dvc")));
    // The copies are collected in this side folder, which must be gone once seeding has succeeded.
    EXPECT_FALSE(wxDirExists(scratch.PathOf("home/config/velkprog/config.seeding")));

    // The user changes his settings, saves a job and deletes a configuration;
    // a later start (the package upgraded meanwhile) changes none of it.
    scratch.Write("home/config/velkprog/app.prog", "[AppSettings]\nLanguage=ch\n");
    scratch.Write("home/config/velkprog/config/mine.pcf", "{\"mine\": true}\n");
    // Seeding that looked for each missing file would bring this one back. It must stay deleted,
    // so an existing configuration folder has to be left alone as a whole.
    wxRemoveFile(scratch.PathOf("home/config/velkprog/config/demo.pcf"));
    // The installation now differs from the user's copies, so an overwritten file or a newly
    // copied one would show.
    scratch.Write("install/app/app.prog", "[AppSettings]\nLanguage=en\nVersion=2\n");
    scratch.Write("install/app/config/new.pcf", "{}\n");
    ASSERT_TRUE(SeedUserFolders(appDir, layout, problem)) << problem;
    EXPECT_EQ(scratch.Read("home/config/velkprog/app.prog"), "[AppSettings]\nLanguage=ch\n");
    EXPECT_EQ(scratch.Read("home/config/velkprog/config/mine.pcf"), "{\"mine\": true}\n");
    EXPECT_FALSE(wxFileExists(scratch.PathOf("home/config/velkprog/config/demo.pcf")));
    EXPECT_FALSE(wxFileExists(scratch.PathOf("home/config/velkprog/config/new.pcf")));
}

TEST(InstallationLayout, ASeedingCutShortIsDoneAgainWhole)
{
    ScratchFolder scratch;
    EnvironmentOverride environment;
    UseScratchUserFolders(environment, scratch);
    const wxString appDir = MakeInstallation(scratch);
    scratch.Write(wxString("install/app/") + kPackageMarkerName, "");
    // What a start killed while copying leaves: a half-filled folder aside.
    scratch.Write("home/config/velkprog/config.seeding/default.pcf", "{\"def");

    const InstallationLayout layout = ChooseInstallationLayout(appDir);
    wxString problem;
    ASSERT_TRUE(SeedUserFolders(appDir, layout, problem)) << problem;
    // The leftover file holds only the start of the text, so equality shows that it was copied
    // anew and not taken over.
    EXPECT_EQ(scratch.Read("home/config/velkprog/config/default.pcf"),
              scratch.Read("install/app/config/default.pcf"));
    EXPECT_FALSE(wxDirExists(scratch.PathOf("home/config/velkprog/config.seeding")));
}

TEST(InstallationLayout, AUserFolderThatCannotBeMadeIsReported)
{
    ScratchFolder scratch;
    EnvironmentOverride environment;
    // A file where the configuration folder's parent should be.
    scratch.Write("home/config/velkprog", "not a folder");
    UseScratchUserFolders(environment, scratch);
    const wxString appDir = MakeInstallation(scratch);
    scratch.Write(wxString("install/app/") + kPackageMarkerName, "");

    wxString problem;
    // Both the settings file and the configuration folder belong below the path that is now a
    // plain file. Unlike a missing permission, this obstacle stops root too.
    EXPECT_FALSE(SeedUserFolders(appDir, ChooseInstallationLayout(appDir), problem));
    // The message has to name the path that stood in the way.
    EXPECT_NE(problem.find(scratch.PathOf("home/config/velkprog")), wxString::npos) << problem;
}

TEST(InstallationLayout, TheProgramsPathsFollowTheLayoutAndSeedOnFirstUse)
{
    ScratchFolder scratch;
    EnvironmentOverride environment;
    UseScratchUserFolders(environment, scratch);
    const wxString appDir = MakeInstallation(scratch);

    SetAppDirForTesting(appDir);
    EXPECT_TRUE(IsPortableInstallation());
    EXPECT_EQ(GetSettingsPath(), appDir + "app/app.prog");
    EXPECT_EQ(GetConfigDir(), appDir + "app/config/");

    scratch.Write(wxString("install/app/") + kPackageMarkerName, "");
    // Set again although the folder is the same, so that the answers below come from a layout
    // judged with the marker in place.
    SetAppDirForTesting(appDir);
    EXPECT_FALSE(IsPortableInstallation());
    EXPECT_EQ(GetSettingsPath(), scratch.PathOf("home/config/velkprog/app.prog"));
    EXPECT_EQ(GetConfigDir(), scratch.PathOf("home/config/velkprog/config/"));
    EXPECT_EQ(GetUserDataDir(), scratch.PathOf("home/data/velkprog/"));
    // This test never calls SeedUserFolders, so the copy can only come from the path functions
    // themselves.
    EXPECT_TRUE(wxFileExists(GetConfigDir() + "demo.pcf"));
    // The installation's own folders stay where they are.
    EXPECT_EQ(GetDeviceDir(), appDir + "app/device/");

    // The override outlives the test, so it is lifted for those that run afterwards.
    SetAppDirForTesting(wxString());
}

} // namespace
