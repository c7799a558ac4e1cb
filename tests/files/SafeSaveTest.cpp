// Saving the settings and job files: the file is replaced in one step, never
// missing, and survives a kill at any moment. A child process saves with
// SaveWatch preloaded, which writes down its fsync and rename calls and can
// stop it right before the rename, where the test kills it.

#include "FileContents.h"
#include "ScratchFolder.h"
#include "jobs/ProgramConfigFile.h"
#include "settings/AppConfigFile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

const std::string kSettings = "; installation settings\n[AppSettings]\nLanguage=en\n"
                              "AppTitle=Velk Programmer\nVersion=1.4.2\nfw_Version=2.0.0.1\n";
const std::string kJob = R"({
	"ProgramFlashData" : { "Address0" : "0x08000000", "Data0" : "A55A" },
	"ProgramSettings" : { "MemoryDeviceName" : "QZ8N16", "Programming" : true }
}
)";

// A job large enough that its save sets the old file aside and removes it
// after the rename (a megabyte and more).
std::string LargeJob()
{
    std::string text = "{\n\t\"ProgramFlashData\" : {\n";
    constexpr int kRows = 40000;
    char member[128];
    for (int row = 0; row < kRows; ++row) {
        std::snprintf(member, sizeof member,
                      "\t\t\"Address%d\" : \"0x%08X\",\n\t\t\"Data%d\" : "
                      "\"00112233445566778899AABBCCDDEEFF\"%s\n",
                      row, 0x08000000 + row * 16, row, row + 1 < kRows ? "," : "");
        text += member;
    }
    return text + "\t},\n\t\"ProgramSettings\" : { \"MemoryDeviceName\" : \"QZ8N16\", "
                  "\"Programming\" : true }\n}\n";
}

struct ChildOptions {
    wxString folder; // the child's working folder; empty: the test's
    // Where SaveWatch stops the child (SIGSTOP): "rename", "unlink" or
    // nowhere.
    std::string stopAt;
    wxString log; // where SaveWatch writes down the calls
};

// Starts the save child: `what` is "settings" or "job".
pid_t StartSaveChild(const char* what, const wxString& path, const ChildOptions& options)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string("LD_PRELOAD=") + VELK_SAVE_WATCH);
    // The sanitizer builds want their runtime first among the preloaded.
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    environment.push_back("VELK_SAVE_LOG=" + options.log.ToStdString());
    if (options.stopAt == "rename")
        environment.push_back("VELK_STOP_AT_RENAME=1");
    if (options.stopAt == "unlink")
        environment.push_back("VELK_STOP_AT_UNLINK=1");
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string program = VELK_SAVE_CHILD, kind = what, target = path.ToStdString();
    char* argv[] = {program.data(), kind.data(), target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.fn_str());
    pid_t child = -1;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return error == 0 ? child : -1;
}

// Waits, bounded, until the child stops or ends; its wait status.
int WaitForChild(pid_t child)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (done == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the save child neither stopped nor ended in 30 s";
    return status;
}

std::vector<std::string> LogLines(const ScratchFolder& scratch)
{
    std::istringstream text(scratch.Read("save.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The names in the folder other than the save log.
std::vector<wxString> FolderNames(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        if (name != "save.log")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names in the folder once they are `expected`, or after a few seconds:
// a save in this process removes the old file it set aside after it returns.
std::vector<wxString> SettledNames(const wxString& folder, const std::vector<wxString>& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<wxString> names = FolderNames(folder);
    while (names != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        names = FolderNames(folder);
    }
    return names;
}

// The line of the first call of `call` ("rename", "link"...); `lines.end()`
// without one.
std::vector<std::string>::const_iterator FirstCall(const std::vector<std::string>& lines,
                                                   const std::string& call)
{
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.rfind(call + " ", 0) == 0; });
}

struct SavedFile {
    const char* kind;
    const char* name;
    std::string before;
    // Saves in this process, as the next run of the program would.
    std::function<void(const wxString& path)> saveAgain;
    // What the file says after its save, in one word.
    std::function<wxString(const wxString& path)> savedValue;
    const char* valueAfterSave;
    // Whether the save sets the old file aside under a second name.
    bool setsAside;
};

void SaveJob(const wxString& path)
{
    ProgramConfigFile job(path);
    ProgramConfigRecord record = job.GetRecord();
    record.MemoryDeviceName = "Saved";
    EXPECT_EQ(job.SaveRecord(record), ConfigSaveResult::Written);
}

wxString SavedDeviceName(const wxString& path)
{
    return wxString(ProgramConfigFile(path).GetRecord().MemoryDeviceName);
}

const std::vector<SavedFile>& SavedFiles()
{
    static const std::vector<SavedFile> files = {
        {"settings", "app.prog", kSettings,
         [](const wxString& path) {
             AppConfigFile settings(path);
             settings.SetLanguage("ch");
             settings.Save();
         },
         [](const wxString& path) { return AppConfigFile(path).GetLanguage(); }, "ch", false},
        {"job", "job.pcf", kJob, SaveJob, SavedDeviceName, "Saved", false},
        {"job", "large.pcf", LargeJob(), SaveJob, SavedDeviceName, "Saved", true},
    };
    return files;
}

TEST(SafeSave, AKillAtTheRenameLeavesTheOldFileWholeAndTheNextSaveClearsUp)
{
    for (const SavedFile& file : SavedFiles()) {
        SCOPED_TRACE(file.name);
        const ScratchFolder scratch;
        const wxString path = scratch.Write(file.name, file.before);
        ChildOptions options;
        options.stopAt = "rename";
        options.log = scratch.PathOf("save.log");
        const pid_t child = StartSaveChild(file.kind, path, options);
        ASSERT_GT(child, 0);
        const int status = WaitForChild(child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the child did not reach the rename";
        // Stopped at the rename: the old file is still there, and whole.
        EXPECT_EQ(scratch.Read(file.name), file.before);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        EXPECT_EQ(scratch.Read(file.name), file.before) << "the old file after the kill";
        ASSERT_EQ(FolderNames(scratch.Path()).size(), file.setsAside ? 3u : 2u)
            << "the killed save's temporary file and the old file's second name";
        if (std::string(file.kind) == "settings") {
            const AppConfigFile settings(path);
            EXPECT_EQ(settings.GetAppTitle(), "Velk Programmer");
            EXPECT_EQ(settings.GetVersion(), "1.4.2");
        }

        file.saveAgain(path);
        EXPECT_EQ(file.savedValue(path), file.valueAfterSave);
        EXPECT_EQ(SettledNames(scratch.Path(), {file.name}), std::vector<wxString>{file.name})
            << "the next save removes what the killed one left";
        if (std::string(file.kind) == "settings") {
            EXPECT_EQ(AppConfigFile(path).GetVersion(), "1.4.2") << "nothing but the language";
        }
    }
}

// Killed after the rename, before the old file set aside is removed: the new
// file stands, and the next save removes the old one.
TEST(SafeSave, AKillBeforeTheSetAsideOldFileIsRemovedKeepsTheNewFile)
{
    const SavedFile& file = SavedFiles().back();
    ASSERT_TRUE(file.setsAside);
    const ScratchFolder scratch;
    const wxString path = scratch.Write(file.name, file.before);
    ChildOptions options;
    options.stopAt = "unlink";
    options.log = scratch.PathOf("save.log");
    const pid_t child = StartSaveChild(file.kind, path, options);
    ASSERT_GT(child, 0);
    const int status = WaitForChild(child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the child did not reach the removal";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    EXPECT_EQ(file.savedValue(path), file.valueAfterSave);
    const std::vector<wxString> names = FolderNames(scratch.Path());
    ASSERT_EQ(names.size(), 2u) << "the file and its old contents' second name";
    const wxString setAside = names[0] == file.name ? names[1] : names[0];
    EXPECT_EQ(scratch.Read(setAside), file.before);

    // The job says "Saved" already: the next save writes other contents.
    ASSERT_TRUE(ReplaceFileContents(path, file.before));
    EXPECT_EQ(SettledNames(scratch.Path(), {file.name}), std::vector<wxString>{file.name});
}

// The temporary file is synced before the rename, and the folder after it. A
// large old file gets a second name before the rename, removed after it and
// before the program ends.
TEST(SafeSave, SyncsTheFileThenRenamesThenSyncsTheFolder)
{
    for (const SavedFile& file : SavedFiles()) {
        SCOPED_TRACE(file.name);
        const ScratchFolder scratch;
        const wxString path = scratch.Write(file.name, file.before);
        const wxString folder = wxFileName(path).GetPath();
        ChildOptions options;
        options.log = scratch.PathOf("save.log");
        const pid_t child = StartSaveChild(file.kind, path, options);
        ASSERT_GT(child, 0);
        const int status = WaitForChild(child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(file.savedValue(path), file.valueAfterSave);

        const std::vector<std::string> lines = LogLines(scratch);
        const auto rename = FirstCall(lines, "rename");
        ASSERT_NE(rename, lines.end());
        const std::string tempPath = rename->substr(7, rename->find(' ', 7) - 7);
        EXPECT_EQ(wxFileName(tempPath).GetPath(), folder) << *rename;
        EXPECT_NE(std::find(lines.begin(), rename, "fsync " + tempPath), rename)
            << "the temporary file is synced before the rename";
        EXPECT_NE(std::find(rename, lines.end(), "fsync " + folder.ToStdString()), lines.end())
            << "the folder is synced after the rename";

        const auto link = FirstCall(lines, "link");
        EXPECT_EQ(link != lines.end(), file.setsAside);
        if (link != lines.end()) {
            EXPECT_LT(link, rename) << "the second name comes before the rename";
            const std::string setAside = link->substr(link->rfind(' ') + 1);
            EXPECT_EQ(*link, "link " + path.ToStdString() + " " + setAside);
            EXPECT_EQ(wxFileName(setAside).GetFullName().rfind(std::string(".") + file.name, 0), 0u)
                << "named as a killed save's leftovers are";
            EXPECT_NE(std::find(rename, lines.end(), "unlink " + setAside), lines.end())
                << "and removed after the rename";
        }
        EXPECT_EQ(FolderNames(scratch.Path()), std::vector<wxString>{file.name})
            << "nothing left when the program has ended";
    }
}

// A bare name is a file in the working folder; its temporary file goes there
// too, not to the system's temporary folder (from where the rename would
// cross file systems or fail).
TEST(SafeSave, ARelativePathKeepsTheTemporaryFileBesideTheTarget)
{
    for (const SavedFile& file : SavedFiles()) {
        SCOPED_TRACE(file.name);
        const ScratchFolder scratch;
        scratch.Write(file.name, file.before);
        ChildOptions options;
        options.folder = scratch.Path();
        options.log = scratch.PathOf("save.log");
        const pid_t child = StartSaveChild(file.kind, file.name, options);
        ASSERT_GT(child, 0);
        const int status = WaitForChild(child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(file.savedValue(scratch.PathOf(file.name)), file.valueAfterSave);
        const std::vector<std::string> lines = LogLines(scratch);
        const auto rename = FirstCall(lines, "rename");
        ASSERT_NE(rename, lines.end());
        const std::string temp = rename->substr(7, rename->find(' ', 7) - 7);
        EXPECT_EQ(temp.rfind(std::string("./.") + file.name, 0), 0u) << *rename;
        EXPECT_EQ(temp.find('/', 2), std::string::npos)
            << "the temporary file lies in the working folder";
        EXPECT_EQ(rename->substr(8 + temp.size()), file.name) << *rename;
        EXPECT_EQ(FolderNames(scratch.Path()), std::vector<wxString>{file.name});
    }
}

// Only the save's own leftovers go: a file that merely looks alike stays.
TEST(SafeSave, RemovesOnlyItsOwnLeftovers)
{
    const ScratchFolder scratch;
    const wxString path = scratch.Write("job.pcf", "old");
    scratch.Write(".job.pcfa1B2c3", "left by a killed save");
    scratch.Write(".job.pcf.keep", "not a temporary file");
    scratch.Write(".job.pcfa1B2c3d", "not a temporary file");
    scratch.Write(".other.pcfa1B2c3", "another file's");
    ASSERT_TRUE(ReplaceFileContents(path, "new"));
    EXPECT_EQ(scratch.Read("job.pcf"), "new");
    EXPECT_EQ(
        FolderNames(scratch.Path()),
        (std::vector<wxString>{".job.pcf.keep", ".job.pcfa1B2c3d", ".other.pcfa1B2c3", "job.pcf"}));
}

} // namespace
