// Settings-style files: entry order, encodings, silence towards the log, and
// the application settings read at start-up and written back at exit.

#include "ScratchFolder.h"
#include "settings/AppConfigFile.h"
#include "settings/AppInitFile.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using Names = std::vector<wxString>;

// The keys are chosen so that sorting would show: opt_10 and Opt_1 stay where the file has them,
// behind opt_2.
TEST(AppInitFile, EntryNamesComeInFileOrderGroupByGroup)
{
    ScratchFolder scratch;
    // The key top stands before any header and so belongs to the root group. The last line holds a
    // single backslash in the file; it escapes the first equals sign, so the name is odd=name and
    // the value 4.
    const wxString path = scratch.Write("device.dvc", "top=0\n"
                                                      "[Design_Option/NAME_ADDR_Bit]\n"
                                                      "opt_2 = b\n"
                                                      "; a comment\n"
                                                      "opt_10=c\n"
                                                      "Opt_1=a\n"
                                                      "[Design_Option]\n"
                                                      "zeta=1\n"
                                                      "alpha=2\n"
                                                      "ZETA=3\n"
                                                      "odd\\=name=4\n");
    const AppInitFile file(path);
    struct Row {
        const char* group;
        Names names;
    };
    // Slashes at either end of a group name make no difference, and an empty name means the root.
    // A group lists its own entries only: those of NAME_ADDR_Bit do not show up under
    // Design_Option, and its groups do not show up under the root.
    const std::vector<Row> rows = {
        {"/Design_Option/NAME_ADDR_Bit", {"opt_2", "opt_10", "Opt_1"}},
        {"/Design_Option",
         {"zeta", "alpha", "odd=name"}}, // a name seen again in other case is one entry
        {"Design_Option/", {"zeta", "alpha", "odd=name"}},
        {"/design_option", {"zeta", "alpha", "odd=name"}}, // groups match ignoring case
        {"/", {"top"}},
        {"/Missing", {}},
        {"", {"top"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.group);
        EXPECT_EQ(file.GetEntryNames(row.group), row.names);
    }
    // ZETA=3 replaces the value of zeta=1, while the listed name keeps the spelling that came
    // first.
    EXPECT_EQ(file.ReadText("/Design_Option/zeta"), "3"); // the later value wins
}

TEST(AppInitFile, EmptyPathReadsAndWritesNothing)
{
    // The braces are needed: with round brackets this line would declare a function instead of an
    // object.
    const AppInitFile file{wxString()};
    EXPECT_TRUE(file.GetEntryNames("/").empty());
    EXPECT_EQ(file.ReadText("/AppSettings/Language"), wxString());
}

// Records what reaches the log while it is active.
class RecordingLog : public wxLog {
public:
    int count = 0;

protected:
    // Takes each record whole and does not call the base, so a counted message is shown nowhere.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

TEST(AppInitFile, ReadsBadFilesWithoutAWordToTheLog)
{
    ScratchFolder scratch;
    RecordingLog recorder;
    // The old target is handed back and not deleted, so it can be put in place again at the end.
    wxLog* const previous = wxLog::SetActiveTarget(&recorder);
    const bool wasLogging = wxLog::EnableLogging(true);
    // Proves that the recorder is connected. Without this message, a count that does not move
    // later would prove nothing.
    wxLogError("the recorder hears the log");
    ASSERT_EQ(recorder.count, 1);

    {
        const AppInitFile file(
            scratch.Write("bad.prog", "[Unclosed\nno equals sign\nkey=1\nkey=2\n"));
        // The unclosed header opens no group, so key belongs to the root, and the second of its
        // two values is the one read.
        EXPECT_EQ(file.ReadText("/key"), "2");
        const AppInitFile folder(scratch.Path()); // a folder cannot be read as a file
        EXPECT_TRUE(folder.GetEntryNames("/").empty());
    }
    // Both files are destroyed by now, so the count covers loading, reading and destruction. The
    // one record is the test's own message.
    EXPECT_EQ(recorder.count, 1);

    wxLog::EnableLogging(wasLogging);
    // The recorder is a local object and wxLog keeps only a pointer to it, so the old target must
    // be back before this function ends.
    wxLog::SetActiveTarget(previous);
}

// Exposes the writer of the base, which only derived files use.
class WritableInitFile : public AppInitFile {
public:
    using AppInitFile::AppInitFile;
    using AppInitFile::WriteText;
};

TEST(AppInitFile, DestructionWritesPendingChanges)
{
    ScratchFolder scratch;
    const wxString path = scratch.Write("settings.ini", "[A]\nkey=old\n");
    {
        // Nothing in this block asks for a save, so the new value has to be on disk by the time
        // the object is destroyed at the closing brace.
        WritableInitFile file(path);
        file.WriteText("/A/key", "new");
    }
    EXPECT_EQ(scratch.Read("settings.ini"), "[A]\nkey=new\n");
}

// ASCII text as UTF-16 (little-endian) behind its byte-order mark.
std::string Utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        // The character is the low byte and comes first, then a zero high byte: 'A' becomes 41 00.
        // This is right for ASCII only.
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The title that the UTF-8 rows (C3 B6) and the ISO-8859-1 row (F6) must both decode to.
const wxString kTitle = wxString::FromUTF8("Pr\xC3\xB6grammer");

// One file and what must be read from it. As empty content stands for a missing file, a row cannot
// describe an existing file of no bytes.
struct ReadCase {
    const char* what;
    std::string content; // empty: no file at all
    wxString language;
    bool chinese;
    wxString title;
};

TEST(AppConfigFile, ReadsTheFiveTexts)
{
    // The escape \xB6 ends here only because g is not a hexadecimal digit. A title with a letter
    // from a to f in that place would need the literal split in two.
    const std::string utf8Body = "[AppSettings]\nLanguage=ch\nAppTitle=Pr\xC3\xB6grammer\n";
    const std::vector<ReadCase> cases = {
        {"UTF-8 without a byte-order mark", utf8Body, "ch", true, kTitle},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8Body, "ch", true, kTitle},
        {"ISO-8859-1 (not valid UTF-8)", "[AppSettings]\nLanguage=ch\nAppTitle=Pr\xF6grammer\n",
         "ch", true, kTitle},
        {"UTF-16 with a byte-order mark", Utf16("[AppSettings]\nLanguage=ch\n"), "ch", true,
         wxString()},
        {"CR LF line ends", "[AppSettings]\r\nLanguage=ch\r\n", "ch", true, wxString()},
        {"upper-case CH selects English", "[AppSettings]\nLanguage=CH\n", "CH", false, wxString()},
        {"a file without the section", "[Other]\nLanguage=ch\nAppTitle=x\n", wxString(), false,
         wxString()},
        {"a missing file", "", wxString(), false, wxString()},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, so that the row for a missing file does not find the file of
        // the row before it.
        ScratchFolder scratch;
        const wxString path = row.content.empty() ? scratch.PathOf("app.prog")
                                                  : scratch.Write("app.prog", row.content);
        const AppConfigFile settings(path);
        EXPECT_EQ(settings.GetLanguage(), row.language);
        // The choice is an exact match on "ch", while GetLanguage returns the text as written: the
        // row with CH reads "CH" and still counts as English.
        EXPECT_EQ(settings.IsChineseSelected(), row.chinese);
        EXPECT_EQ(settings.GetAppTitle(), row.title);
        // False in every row, also where the texts were read, so IsOk does not tell a caller of
        // this class whether loading worked.
        EXPECT_FALSE(settings.IsOk());
        EXPECT_EQ(settings.GetFileName(), path);
    }
}

TEST(AppConfigFile, ReadsEveryKey)
{
    ScratchFolder scratch;
    // PromgramConfig is the spelling under which GetProgramConfig finds its value, so the key here
    // has to stay as it is.
    const AppConfigFile settings(scratch.Write("app.prog", "[AppSettings]\n"
                                                           "Language=en\n"
                                                           "PromgramConfig=default.pcf\n"
                                                           "AppTitle=Velk Programmer\n"
                                                           "Version=1.2.3\n"
                                                           "fw_Version=2.0.0.1\n"));
    EXPECT_EQ(settings.GetLanguage(), "en");
    EXPECT_EQ(settings.GetProgramConfig(), "default.pcf");
    EXPECT_EQ(settings.GetAppTitle(), "Velk Programmer");
    EXPECT_EQ(settings.GetVersion(), "1.2.3");
    EXPECT_EQ(settings.GetFirmwareVersion(), "2.0.0.1");
}

// The whole file before and after a save that sets the language to "ch", compared byte for byte.
struct SaveCase {
    const char* what;
    std::string before; // empty: no file at all
    std::string after;
};

TEST(AppConfigFile, SaveWritesOnlyTheLanguage)
{
    // The last row gives its length because a std::string made from a plain literal would stop at
    // the NUL. The lines have 14 + 12 + 9 + 4 + 4 = 43 bytes, the NUL counted as one, and "en" and
    // "ch" are equally long, so both texts share the number. A change to either text needs a new
    // count.
    const std::vector<SaveCase> cases = {
        {"every other line stays as it was",
         "; installation settings\n[AppSettings]\nLanguage = en\nAppTitle=Velk  Programmer "
         "\nVersion=1.0\n[Other]\nLanguage=en\n",
         "; installation settings\n[AppSettings]\nLanguage=ch\nAppTitle=Velk  Programmer "
         "\nVersion=1.0\n[Other]\nLanguage=en\n"},
        {"a byte-order mark stays", "\xEF\xBB\xBF[AppSettings]\nLanguage=en\n",
         "\xEF\xBB\xBF[AppSettings]\nLanguage=ch\n"},
        {"ISO-8859-1 stays ISO-8859-1", "[AppSettings]\nLanguage=en\nAppTitle=Pr\xF6g\n",
         "[AppSettings]\nLanguage=ch\nAppTitle=Pr\xF6g\n"},
        {"UTF-16 stays UTF-16 with its mark", Utf16("[A]\n"),
         Utf16("[A]\n[AppSettings]\nLanguage=ch\n")},
        {"a file without the section gains it", "[Other]\nx=1\n",
         "[Other]\nx=1\n[AppSettings]\nLanguage=ch\n"},
        {"a missing file is made", "", "[AppSettings]\nLanguage=ch\n"},
        {"CR LF line ends stay CR LF", "[AppSettings]\r\nLanguage=en\r\nVersion=1.0\r\n",
         "[AppSettings]\r\nLanguage=ch\r\nVersion=1.0\r\n"},
        {"CR LF line ends stay CR LF in a new section", "[Other]\r\nx=1\r\n",
         "[Other]\r\nx=1\r\n[AppSettings]\r\nLanguage=ch\r\n"},
        {"a line holding a NUL keeps what follows it",
         std::string("[AppSettings]\nLanguage=en\nNote=a\0b\n[B]\nx=1\n", 43),
         std::string("[AppSettings]\nLanguage=ch\nNote=a\0b\n[B]\nx=1\n", 43)},
    };
    for (const SaveCase& row : cases) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const wxString path =
            row.before.empty() ? scratch.PathOf("app.prog") : scratch.Write("app.prog", row.before);
        AppConfigFile settings(path);
        settings.SetLanguage("ch");
        EXPECT_TRUE(settings.Save());
        // Only the Language line of [AppSettings] may differ. It is written anew without the
        // blanks around the equals sign, while the same key under [Other] and the double and
        // trailing blanks of AppTitle stay.
        EXPECT_EQ(scratch.Read("app.prog"), row.after);
        // A second object reads the file again, so this answer comes from the disk and not from
        // what settings holds in memory.
        EXPECT_EQ(AppConfigFile(path).GetLanguage(), "ch");
    }
}

// Keys the program reads when it needs them (the update server and key, the
// manual viewer) may be edited while it runs; the save at exit must not put
// back the text it read at start-up.
TEST(AppConfigFile, SaveKeepsWhatAnotherProcessChangedDuringTheRun)
{
    ScratchFolder scratch;
    const wxString path = scratch.Write("app.prog", "[AppSettings]\nLanguage=en\nVersion=1.0\n"
                                                    "[Update]\nServerAddress=https://old\n");
    // Loaded before the edit, so that the object has seen only the old text when it comes to save.
    AppConfigFile settings(path);
    // The shell hands this text to printf as its format, inside single quotes, so it must not
    // contain a percent sign, a backslash or a single quote.
    const std::string edited = "[AppSettings]\nLanguage=en\nVersion=1.0\nManualViewer=evince\n"
                               "[Update]\nServerAddress=https://new\nPublicKey=ab\n";
    // An editor's way: a new file renamed over the old one.
    const std::string command = "printf '" + edited + "' > '" + std::string(path.fn_str()) +
                                ".new' && mv '" + std::string(path.fn_str()) + ".new' '" +
                                std::string(path.fn_str()) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    settings.SetLanguage("ch");
    EXPECT_TRUE(settings.Save());
    // The edited text with just the language changed: the new address and both added keys survive,
    // so the save has to start from the file as it is now.
    EXPECT_EQ(scratch.Read("app.prog"),
              "[AppSettings]\nLanguage=ch\nVersion=1.0\nManualViewer=evince\n"
              "[Update]\nServerAddress=https://new\nPublicKey=ab\n");
}

TEST(AppConfigFile, SaveLeavesAFileThatAlreadyHoldsTheLanguageUntouched)
{
    ScratchFolder scratch;
    const wxString path = scratch.Write("app.prog", "[AppSettings]\nLanguage = ch\n");
    struct stat before {};
    ASSERT_EQ(stat(path.fn_str(), &before), 0);
    AppConfigFile settings(path);
    settings.SetLanguage("ch");
    EXPECT_TRUE(settings.Save());
    struct stat after {};
    ASSERT_EQ(stat(path.fn_str(), &after), 0);
    // A save that renames a new file over the old one would leave another inode number here.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    // The blanks around the equals sign would be gone if the line had been written again, even
    // with the same value.
    EXPECT_EQ(scratch.Read("app.prog"), "[AppSettings]\nLanguage = ch\n");
}

// A settings line is a few dozen bytes; one past 64 KiB is a broken or
// hostile file that would otherwise be read whole.
TEST(AppConfigFile, ALineLongerThan64KiBRefusesTheFileAndItIsNeverWritten)
{
    const struct {
        const char* what;
        // The line is "Title=" (6 bytes) and the value, its line end not counted: 65536 - 6 gives
        // a line of exactly 65536 bytes, and 65536 - 5 gives 65537, the first length refused.
        size_t valueBytes;
        bool read;
    } rows[] = {
        {"a line of exactly 64 KiB is read", 64 * 1024 - 6, true},
        {"a line one byte longer is not", 64 * 1024 - 5, false},
        {"a line of 4 MiB is not", 4 * 1024 * 1024, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        // "Title=" and the value: the second line.
        const std::string text =
            "[AppSettings]\nTitle=" + std::string(row.valueBytes, 'x') + "\nLanguage=ch\n";
        const wxString path = scratch.Write("app.prog", text);
        AppConfigFile settings(path);
        // Language=ch stands behind the long line, so it is found only if the file was accepted as
        // a whole. A refused file does not even give the lines before the long one a special
        // standing: it counts as not read.
        EXPECT_EQ(settings.IsChineseSelected(), row.read);
        if (row.read) {
            EXPECT_EQ(settings.GetErrorDetail(), wxString());
            continue;
        }
        EXPECT_EQ(settings.GetErrorDetail(),
                  path + " line 2: the line is longer than 65536 bytes; the file is not read.");
        settings.SetLanguage("en");
        EXPECT_TRUE(settings.Save());
        // Save answered true, yet the file still says "ch" and not "en": after a refused read the
        // file is left alone, so that what was not understood is not lost.
        EXPECT_EQ(scratch.Read("app.prog"), text);
    }
}

TEST(AppConfigFile, SaveIntoAnUnwritablePlaceStillAnswersTrue)
{
    // Folders cannot be made under /proc even by root, so the write fails whichever user runs the
    // tests.
    AppConfigFile settings("/proc/velk-no-such-folder/app.prog");
    settings.SetLanguage("ch");
    // True is therefore no proof that the language reached the disk.
    EXPECT_TRUE(settings.Save());
}

// The window's "Log operations" choice: on unless the file says "0", and
// written into the file the moment it changes, every other line kept.
TEST(AppConfigFile, LogOperationsIsOnUnlessTurnedOffAndIsWrittenAtOnce)
{
    struct Case {
        const char* what;
        std::string file;
        bool on;
    };
    const Case cases[] = {
        {"no file", "", true},
        {"no key", "[AppSettings]\nLanguage=en\n", true},
        {"turned off", "[AppSettings]\nLogOperations = 0\n", false},
        {"turned on", "[AppSettings]\nLogOperations=1\n", true},
        {"anything else", "[AppSettings]\nLogOperations=no idea\n", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        // As in the tables above, an empty text means that no file is made, which here must give
        // the default.
        const wxString path =
            row.file.empty() ? scratch.PathOf("app.prog") : scratch.Write("app.prog", row.file);
        EXPECT_EQ(AppConfigFile(path).GetLogOperations(), row.on);
    }
    ScratchFolder scratch;
    const wxString path = scratch.Write("app.prog", "[AppSettings]\nLanguage=ch\n");
    AppConfigFile settings(path);
    // No call to Save follows: the setter itself changes the file, and the object's own answer
    // changes with it.
    EXPECT_TRUE(settings.SetLogOperations(false));
    EXPECT_FALSE(settings.GetLogOperations());
    // The key was not there before, so it is added at the end of its section, and the language
    // line stays.
    EXPECT_EQ(scratch.Read("app.prog"), "[AppSettings]\nLanguage=ch\nLogOperations=0\n");
    EXPECT_TRUE(settings.SetLogOperations(true));
    // On is also the default, so this shows that the 0 is gone from the file, not which text took
    // its place.
    EXPECT_TRUE(AppConfigFile(path).GetLogOperations());
}

} // namespace
