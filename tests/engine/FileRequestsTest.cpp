// Configuration and image loads and saves through the file thread.

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "EngineFixture.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/IntelHexWriter.h"

#include <wx/filename.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own on top of the engine fixture. A test writes its files
// there, has the manager work on them through Run, and then judges the outcome by the last log
// line, the job record, the recording window and the files on disk.
class FileRequestsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal. The array holds the real folder name only after
        // the call.
        char pattern[] = "/tmp/velk-engine-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code reports a failed removal there instead of throwing, so
        // the base class's TearDown still runs after it.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        EngineTest::TearDown();
    }
    // Writes a file into the test's folder and returns its full path. A file of the same name is
    // truncated first, which lets a loop reuse one name for several contents.
    wxString Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_folder / name;
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is handed out. Binary mode keeps the line ends and byte counts
        // exactly as given.
        std::ofstream(path, std::ios::binary) << text;
        return wxString(path.string());
    }
    // Tests save over the job they have loaded, so they work on a copy and leave the demo
    // configuration in the configuration folder unchanged.
    wxString CopyOfDemoJob()
    {
        const fs::path source = (GetConfigDir() + "qz8n16-demo.pcf").ToStdString();
        const fs::path copy = m_folder / "job.pcf";
        // Without an overwrite option copy_file throws when the target exists, so a test can call
        // this helper once.
        fs::copy_file(source, copy);
        return wxString(copy.string());
    }

    fs::path m_folder;
};

// Two data records of 16 bytes, at 0x0000 and 0x0010, and the end record. The last byte of a
// record makes its sum zero modulo 256: the first record adds up to 0x10 + 0x78 = 0x88, so its
// checksum is 0x78.
const std::string kTwoRowHex = ":10000000000102030405060708090A0B0C0D0E0F78\n"
                               ":10001000101112131415161718191A1B1C1D1E1F68\n"
                               ":00000001FF\n";

// An Intel HEX image of `size` bytes counting up from `address`.
std::string HexAt(uint32_t address, size_t size)
{
    MemorySegment segment{address, {}};
    // The value wraps at 256, so an image of 2048 bytes holds the run 0x00 to 0xFF eight times.
    for (size_t i = 0; i < size; ++i)
        segment.bytes.push_back(static_cast<uint8_t>(i));
    return IntelHexText({segment});
}

// The plain success path: the log names the file, the job takes over its contents, the window is
// told once, and the manager remembers the path for later saves.
TEST_F(FileRequestsTest, LoadingAConfigurationReplacesTheJob)
{
    const wxString path = CopyOfDemoJob();
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(path); }));
    EXPECT_EQ(LastLog().text, "Open \"" + path.ToStdString() + "\" success.");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(Job().MemoryDeviceName, "QZ8N16");
    EXPECT_EQ(Job().ProgramFlashData.size(), 4u);
    EXPECT_EQ(m_window.configurationsShown, 1);
    EXPECT_EQ(m_manager->ConfigPath(), path);
}

TEST_F(FileRequestsTest, AnUnusableConfigurationFailsAndKeepsTheJob)
{
    // Each text is broken at a different depth: the first is no complete JSON, the others parse as
    // JSON but hold a value or a key that cannot be used. "A5A" has three digits, which is one and
    // a half bytes, and 0x0810000G ends in a letter beyond F.
    const struct {
        const char* what;
        std::string text;
        const char* named; // what the log must name
    } rows[] = {
        {"a file cut short", "{ \"ProgramSettings\" : { \"BlankCheck\" : tr", "Line 1"},
        {"data of odd length", R"({"ProgramFlashData":{"Address0":"0x08000000","Data0":"A5A"}})",
         "ProgramFlashData/Data0: \"A5A\""},
        {"an address that is not hexadecimal",
         R"({"ProgramEEPROMData":{"Address0":"0x0810000G","Data0":"A5"}})",
         "ProgramEEPROMData/Address0"},
        {"an erase type that is no integer", R"({"ProgramSettings":{"EraseType":1.5}})",
         "ProgramSettings/EraseType"},
        {"a data line without its address",
         R"({"ProgramFlashData":{"Address0":"0x08000000","Data0":"A5","Data1":"5A"}})",
         "ProgramFlashData: Data1 has no Address1"},
    };
    // None of the files below holds these two rows, so a load that cleared or partly filled the
    // job before failing would show up in the comparison of the whole record.
    Job().ProgramFlashData = FlashRows(0x08000000, 2);
    const ProgramConfigRecord before = Job();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows use one file name. Each must still produce its own message, so the outcome of a
        // failed read must not be served again for the next content of the same path.
        const wxString path = Write("bad.pcf", row.text);
        ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(path); }));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(LastLog().text.rfind("Failed to load config!", 0), 0u) << LastLog().text;
        EXPECT_NE(LastLog().text.find(row.named), std::string::npos) << LastLog().text;
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_EQ(Job(), before);
        EXPECT_EQ(m_window.configurationsShown, 0);
    }
}

TEST_F(FileRequestsTest, SavingWritesTheJobBack)
{
    // The job has to be loaded before it is saved: StartSaveProgramConfig takes no path and writes
    // to the one the load left behind.
    const wxString path = CopyOfDemoJob();
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(path); }));
    Job().Verify = false;
    Job().ProgramTimes = "25";
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartSaveProgramConfig(); }));
    EXPECT_EQ(LastLog().text, "Save config: \"" + path.ToStdString() + "\".");
    EXPECT_EQ(StatusField(2), "Successful to save.");

    // A separate object reads the file again from disk, so the values checked are the written ones
    // and not those still held in memory by the manager or the factory.
    ProgramConfigFile reread(path);
    ASSERT_TRUE(reread.IsOk());
    EXPECT_FALSE(reread.GetRecord().Verify);
    EXPECT_EQ(reread.GetRecord().ProgramTimes, "25");
}

// A failed Open leaves the job and its file as they were: the next Save goes
// to the job's own file, and the broken file is never written.
TEST_F(FileRequestsTest, ASaveAfterAFailedOpenWritesTheJobsOwnFile)
{
    const wxString path = CopyOfDemoJob();
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(path); }));
    // A copy taken before the failing load, as Job() gives access to the live record.
    const ProgramConfigRecord loaded = Job();
    const std::string brokenText = "{ \"ProgramSettings\" : { \"Verify\" : tr";
    const wxString broken = Write("broken.pcf", brokenText);
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(broken); }));
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(Job(), loaded) << "a failed Open changes the job";
    EXPECT_EQ(m_manager->ConfigPath(), path) << "a failed Open changes the job's path";

    // The edit marks the save: finding "7" in the job's own file proves that this save, and not
    // the earlier copy, produced its content.
    Job().ProgramTimes = "7";
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartSaveProgramConfig(); }));
    EXPECT_EQ(LastLog().text, "Save config: \"" + path.ToStdString() + "\".");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(ProgramConfigFile(path).GetRecord().ProgramTimes, "7");
    // The broken file is compared byte for byte with what was put there, since it cannot be read
    // as a configuration.
    std::ifstream brokenFile((m_folder / "broken.pcf").string(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(brokenFile), {}), brokenText);
}

TEST_F(FileRequestsTest, ImageLoads)
{
    struct Case {
        const char* what;
        std::string name;
        // An optional keeps two cases apart: an empty string creates a file of zero bytes, while
        // no value leaves the path without a file.
        std::optional<std::string> content; // none: no file
        std::string message;                // the start of the log line
        // 32 bytes make two rows of 16, and 5 is the count set before each load. The value
        // therefore also tells success from failure when the log level is checked.
        size_t rowsAfter;
    };
    // The third image has the data of a good record whose checksum would be 78 but ends in 00. The
    // fourth has a correct record and lacks the closing one.
    const Case cases[] = {
        {"a good image replaces the rows", "good.hex", HexAt(0x08000000, 32), "Open \"", 2},
        {"a missing file fails", "missing.hex", std::nullopt,
         "Failed to load Flash image! The file does not exist.", 5},
        {"a checksum error fails and keeps the rows", "bad.hex",
         ":10000000000102030405060708090A0B0C0D0E0F00\n:00000001FF\n",
         "Failed to load Flash image! A record is malformed", 5},
        {"an image without an end record fails", "cut.hex",
         ":10000000000102030405060708090A0B0C0D0E0F78\n",
         "Failed to load Flash image! The file is not a complete", 5},
        {"an empty binary fails", "empty.bin", "", "Failed to load Flash image! The file is empty.",
         5},
    };
    // The good image lies in the device's Flash, so nothing warns of it.
    m_manager->SelectDevice("QZ8N16");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, because the good image replaces the rows. Five differs from the
        // two rows of that image, so kept and replaced rows cannot be confused.
        Job().ProgramFlashData = FlashRows(0x08000000, 5);
        const wxString path =
            c.content ? Write(c.name, *c.content) : wxString((m_folder / c.name).string());
        ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadFlashFile(path); }));
        EXPECT_EQ(LastLog().text.rfind(c.message, 0), 0u) << LastLog().text;
        EXPECT_EQ(LastLog().level, c.rowsAfter == 2 ? LevelSuccess : LevelError);
        EXPECT_EQ(Job().ProgramFlashData.size(), c.rowsAfter);
    }
    // Compares the whole list: one table of two rows was shown in all, so no failed load refreshed
    // the window.
    EXPECT_EQ(m_window.flashTablesShown, std::vector<size_t>{2});
}

TEST_F(FileRequestsTest, AnImageOutsideTheDevicesAreaIsLoadedWithAWarning)
{
    // The job's QZ8N16: Flash 0x08000000 to 0x08007FFF, EEPROM 0x08100000 to
    // 0x081007FF. No target is connected, so the job's device is the forecast.
    struct Case {
        const char* what;
        bool flash;
        uint32_t address;
        size_t size;
        std::string warning; // empty: none
    };
    // The sizes sit on the edges. 0x08007FF0 plus 16 bytes ends at 0x08007FFF, still inside; with
    // 32 bytes the second row starts at 0x08008000, the first address outside and the one the
    // warning names. 2048 bytes from 0x08100000 end exactly at 0x081007FF.
    const Case cases[] = {
        {"Flash inside", true, 0x08000000, 64, ""},
        {"Flash up to the last byte", true, 0x08007FF0, 16, ""},
        {"Flash below the area", true, 0x00000000, 32,
         "The image has data at 0x00000000, outside the Flash window 0x08000000 to 0x08007FFF; "
         "Program will refuse it."},
        {"Flash past the end", true, 0x08007FF0, 32,
         "The image has data at 0x08008000, outside the Flash window 0x08000000 to 0x08007FFF; "
         "Program will refuse it."},
        {"EEPROM inside", false, 0x08100000, 2048, ""},
        {"EEPROM in the Flash", false, 0x08000000, 16,
         "The image has data at 0x08000000, outside the EEPROM window 0x08100000 to "
         "0x081007FF; Program will refuse it."},
    };
    m_manager->SelectDevice("QZ8N16");
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own each: the factory keeps what it has read.
        const wxString path =
            Write("image" + std::to_string(++number) + ".hex", HexAt(c.address, c.size));
        ASSERT_TRUE(Run([&](ProgramManager& m) {
            if (c.flash)
                m.StartLoadFlashFile(path);
            else
                m.StartLoadEepromFile(path);
        }));
        // A load can log two lines, success first and the warning after it, so the last line alone
        // would not do here.
        const std::vector<RecordingWindow::LogLine> lines = CompletionLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().level, LevelSuccess) << "the image is loaded all the same";
        std::vector<std::string> warnings;
        for (const RecordingWindow::LogLine& line : lines)
            if (line.level == LevelWarning)
                warnings.push_back(line.text);
        // Comparing lists checks the text and the number of warnings together: none for an image
        // inside, exactly one for an image outside.
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.warning});
        const SharedRows& rows = c.flash ? Job().ProgramFlashData : Job().ProgramEEPROMData;
        // Rows of 16 bytes, rounded up: 64 bytes give 79 / 16 = 4 rows and 2048 give 128. This
        // holds because every address in the table is a multiple of 16.
        EXPECT_EQ(rows.size(), (c.size + 15) / 16);
    }
}

// The same missing file as for Flash, but the message speaks of EEPROM data. The good load
// afterwards shows that the failure does not block the next request.
TEST_F(FileRequestsTest, EepromImageFailureHasItsOwnText)
{
    const wxString path = wxString((m_folder / "none.hex").string());
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadEepromFile(path); }));
    EXPECT_EQ(LastLog().text, "Failed to load EEPROM data! The file does not exist.");
    const wxString good = Write("eeprom.hex", kTwoRowHex);
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadEepromFile(good); }));
    EXPECT_EQ(Job().ProgramEEPROMData.size(), 2u);
    // One entry for two requests: the failed load showed no table.
    EXPECT_EQ(m_window.eepromTablesShown, std::vector<size_t>{2});
}

} // namespace

namespace {

// Reads the configuration from disk with an object of its own, past the factory. An unreadable
// file gives a marker text, which then appears in the failure output of a comparison with an
// expected value.
std::string ProgramTimesIn(const wxString& path)
{
    ProgramConfigFile file(path);
    return file.IsOk() ? file.GetRecord().ProgramTimes : std::string("<not loaded>");
}

// Holds every configuration the factory makes until released, as a large
// configuration being parsed on the file thread holds its kind's slot.
class SlowConfigCreator {
public:
    // The creator captures this object, so it must not stay registered after the object is gone;
    // the destructor puts a plain one in its place.
    SlowConfigCreator()
    {
        AppFileFactory::GetInstance().SetCreator(
            PROGRAM_CONFIG_FILE, [this](const wxString& name) -> std::shared_ptr<AppFile> {
                {
                    // The lock covers only the wait, which gives the mutex up while it sleeps.
                    // That lets WaitUntilBuilding and Release take it from the test's thread, and
                    // the configuration itself is made after the lock has ended.
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_building = true;
                    m_changed.notify_all();
                    // Bounded, so that a caller stuck behind this slot fails
                    // the test instead of hanging it.
                    m_changed.wait_for(lock, std::chrono::seconds(2),
                                       [this] { return m_released; });
                }
                return std::make_shared<ProgramConfigFile>(name);
            });
    }
    ~SlowConfigCreator()
    {
        // Comes first so that a creator still waiting returns at once instead of using up its two
        // seconds.
        Release();
        AppFileFactory::GetInstance().SetCreator(PROGRAM_CONFIG_FILE, [](const wxString& name) {
            return std::make_shared<ProgramConfigFile>(name);
        });
    }
    // Returns false if no configuration is begun within ten seconds. The flag is tested before
    // sleeping, so a build that began before this call is not missed.
    bool WaitUntilBuilding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_building; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are guarded by m_mutex and are never set back. After Release later configurations
    // are made without waiting, so one object can hold the file thread just once.
    bool m_building = false;
    bool m_released = false;
};

} // namespace

TEST_F(FileRequestsTest, SaveWhileTheFileThreadBuildsAConfigurationNeitherWaitsNorRedirects)
{
    const wxString first = CopyOfDemoJob();
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(first); }));
    const wxString second = Write("second.pcf", "{ \"ProgramSettings\" : { \"ProgramTimes\" : "
                                                "\"2\" } }");
    // An edit that exists only in memory. It must end up in the first file even though the load of
    // the second is already under way when the save is asked for.
    Job().ProgramTimes = "5";

    const size_t before = m_window.logLines.size();
    // Installed after the first load, which would otherwise have been held up as well.
    SlowConfigCreator slow;
    // Called directly and not through Run, so that the test goes on while the file thread is held
    // inside the creator.
    m_manager->StartLoadProgramConfig(second);
    ASSERT_TRUE(slow.WaitUntilBuilding());
    // Were the save to ask the factory, it would wait here for the slot the
    // file thread holds.
    const auto started = std::chrono::steady_clock::now();
    m_manager->StartSaveProgramConfig();
    // The limit lies well under the two seconds the creator may hold the slot, so a save that
    // waits for it exceeds the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    slow.Release();

    // One line comes from the load and one from the save. The save was requested second, so its
    // line is expected at index before + 1.
    ASSERT_TRUE(RunEventLoopUntil([&] { return m_window.logLines.size() >= before + 2; },
                                  std::chrono::seconds(10)));
    EXPECT_EQ(m_window.logLines[before + 1].text, "Save config: \"" + first.ToStdString() + "\".");
    // The load finishes ahead of the save and replaces job and path, yet the first file gets "5"
    // and the second keeps "2". The save must therefore use the job and the path as they were when
    // it was requested.
    EXPECT_EQ(ProgramTimesIn(first), "5");
    EXPECT_EQ(ProgramTimesIn(second), "2");
    EXPECT_EQ(m_manager->ConfigPath(), second);
}

TEST_F(FileRequestsTest, SaveAsWritesTheGivenFileAndKeepsTheJobsOwn)
{
    const wxString own = CopyOfDemoJob();
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartLoadProgramConfig(own); }));
    Job().ProgramTimes = "3";
    const wxString other = wxString((m_folder / "other.pcf").string());
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartSaveProgramConfigAs(other); }));
    EXPECT_EQ(LastLog().text, "Save as config: \"" + other.ToStdString() + "\".");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(ProgramTimesIn(other), "3");
    // The edit went to the other file alone; the job's own file on disk still has its earlier
    // value, although the job in memory holds "3".
    EXPECT_NE(ProgramTimesIn(own), "3");
    EXPECT_EQ(m_manager->ConfigPath(), own);
    // The factory still keeps the job's own file.
    EXPECT_EQ(AppFileFactory::GetInstance().GetFile(PROGRAM_CONFIG_FILE, wxString())->GetFileName(),
              own);

    // Onto a path that cannot be made: an error, no success line, nothing kept.
    Write("plain-file", "x");
    // A regular file stands where a folder is needed, so opening out.pcf fails whatever rights the
    // user running the test has.
    const wxString impossible = wxString((m_folder / "plain-file" / "out.pcf").string());
    ASSERT_TRUE(Run([&](ProgramManager& m) { m.StartSaveProgramConfigAs(impossible); }));
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(LastLog().text.rfind("Write config file failed!", 0), 0u) << LastLog().text;
    EXPECT_EQ(m_manager->ConfigPath(), own);
}
