// Blank check, erase, program and verify against the virtual box.

#include "DeviceCommand.h"
#include "EngineFixture.h"

namespace {

// Runs the engine's blank check, erase, program, verify and combined sequence against a virtual
// programming box, and compares what the user is told with what happened in the chip. A test sets
// the selection flags and data rows in the job, may make the box refuse a chosen command, and
// usually starts the operation through Run. It then reads the last log entry and, where it
// matters, the status field, the commands the box received and the chip's memory. Job and chip
// keep their contents from one operation to the next, so later steps of a test build on earlier
// ones.
constexpr uint32_t kFlash = 0x08000000;

// The case tables fill this by position as {flash, eeprom, options}. All three are bool, so a
// changed member order would still compile and silently select other areas.
struct Selection {
    bool flash = false;
    bool eeprom = false;
    bool options = false;
};

// Adds to the engine fixture a way to choose the areas of an operation and a way to look at the
// Flash without going through the engine.
class OperationsTest : public EngineTest {
protected:
    // Writes all three flags, so an area chosen by an earlier case cannot stay selected for the
    // next one.
    void Select(const Selection& selection)
    {
        Job().MemorySelectFlash = selection.flash;
        Job().MemorySelectEEPROM = selection.eeprom;
        Job().MemorySelectOptions = selection.options;
    }
    // Reads the virtual chip's memory directly, so the result of programming is checked
    // independently of the engine's own verify.
    std::vector<uint8_t> FlashOnChip(size_t length) const
    {
        return m_bench.box->Chip().Read(ChipArea::Flash, kFlash, length);
    }
};

// The cases run one after another on the same box. None of them fills the job's rows, which is why
// program and verify report empty data, and none puts data into the chip, so the Flash is still
// blank when it is checked.
TEST_F(OperationsTest, MessagesForEachSelection)
{
    using Start = void (ProgramManager::*)();
    struct Case {
        const char* what;
        // A pointer to member lets one loop start blank check, erase, program and verify alike.
        Start start;
        Selection selection;
        std::string message;
        LogLevel level;
    };
    // An operation that an area does not allow is only a note and stays at LevelSuccess, while
    // missing program or verify data is a LevelError.
    const Case cases[] = {
        {"blank check of blank Flash",
         &ProgramManager::StartBlankCheck,
         {true, false, false},
         "Flash: Blank.\n",
         LevelSuccess},
        {"blank check of the EEPROM is not allowed",
         &ProgramManager::StartBlankCheck,
         {false, true, false},
         "EEProm: Blank check not allowed.\n",
         LevelSuccess},
        {"blank check of the options is not allowed",
         &ProgramManager::StartBlankCheck,
         {false, false, true},
         "Options: Blank check not allowed.\n",
         LevelSuccess},
        {"erase of Flash and EEPROM",
         &ProgramManager::StartErase,
         {true, true, false},
         "Flash: Erase Successful.\nEeprom(NVR): Erase Successful.\n",
         LevelSuccess},
        {"erase of options alone is not allowed",
         &ProgramManager::StartErase,
         {false, false, true},
         "Options: Erasure not allowed.",
         LevelSuccess},
        {"program with no Flash rows",
         &ProgramManager::StartProgram,
         {true, false, false},
         "Flash: program data is empty.\n",
         LevelError},
        {"program with no option rows",
         &ProgramManager::StartProgram,
         {false, false, true},
         "Options: Program data is empty.\n",
         LevelError},
        {"verify with no Flash rows",
         &ProgramManager::StartVerify,
         {true, false, false},
         "Flash: Verify data is empty.",
         LevelError},
        {"verify with no option rows",
         &ProgramManager::StartVerify,
         {false, false, true},
         "Options: Verify data is empty.",
         LevelError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        ASSERT_TRUE(Run([&](ProgramManager& m) { (m.*c.start)(); }));
        // The comparison is exact, including the final line break, which some of these messages
        // have and others lack. With two areas selected, both results arrive in one text, Flash
        // first.
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, c.level);
        EXPECT_EQ(StatusField(2), c.message);
        EXPECT_FALSE(Box().InProgramMode()) << "program mode is always left";
    }
}

// The steps depend on their order: verify needs the programmed bytes, the first blank check must
// find them, and the second must see them gone after the erase.
TEST_F(OperationsTest, ProgramThenVerifyThenBlankCheckAndErase)
{
    Select({true, false, false});
    Job().ProgramFlashData = FlashRows(kFlash, 10, 0x20); // 160 bytes: 64 + 64 + 32

    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_EQ(LastLog().text, "Flash: Successful to program.\n");
    // Ten rows of 16 bytes count up from 0x20 to 0x20 + 159 = 0xBF. No value occurs twice, so a
    // block written to the wrong place would show.
    std::vector<uint8_t> expected(160);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<uint8_t>(0x20 + i);
    EXPECT_EQ(FlashOnChip(160), expected);
    EXPECT_EQ(CommandReports(CommandCode::WriteBlock).size(), 3u + 1u)
        << "three blocks and the end";

    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Flash: equal.\n");
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text, "Flash: Not Blank.\n");
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
    EXPECT_EQ(LastLog().text, "Flash: Erase Successful.\n");
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text, "Flash: Blank.\n");
}

// Verify compares the row's text with the text made from the chip's byte, and upper and lower case
// count as different. The chip holds 0xAB, which matches "AB" but not "ab", although both name the
// same value.
TEST_F(OperationsTest, VerifyComparesTexts)
{
    Select({true, false, false});
    Box().ModifyChip([](VirtualChip& chip) { chip.Load(ChipArea::Flash, kFlash, {0xAB}); });
    ShapeData row;
    row.address = FormatAddressText(kFlash);
    row.bytes = {"ab"};
    Job().ProgramFlashData = {row};
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Flash: unequal.\n");
    EXPECT_EQ(LastLog().level, LevelError) << "a difference must never look like a success";
    EXPECT_TRUE(m_window.statusChanges.back().warn);

    // The job holds its own copy of the row, so the changed text has to be assigned to it again.
    row.bytes = {"AB"};
    Job().ProgramFlashData = {row};
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Flash: equal.\n");
}

// A failed Flash write ends the Flash part only. The EEPROM is still programmed, but the operation
// as a whole counts as failed.
TEST_F(OperationsTest, ProgramGoesOnToTheEepromAfterAFlashFailure)
{
    Select({true, true, false});
    Job().ProgramFlashData = FlashRows(kFlash, 1);
    Job().ProgramEEPROMData = FlashRows(m_layout.eeprom.address, 1, 0x50);
    // Status 5 is given to one WriteBlock only. Flash goes first and receives it, so the EEPROM's
    // block is answered normally. The message shows the code with two digits, 05.
    Box().InjectStatus(CommandCode::WriteBlock, 5, 1);

    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_EQ(LastLog().text,
              "Flash: Failed to Write. Error Code: 05.\nEEProm: Successful to program.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    // Each area at its own level: the EEPROM's success is not shown red.
    const auto lines = CompletionLines();
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LevelError);
    EXPECT_EQ(lines[1].text, "EEProm: Successful to program.\n");
    EXPECT_EQ(lines[1].level, LevelSuccess);
    EXPECT_EQ(Box().Chip().Read(ChipArea::Eeprom, m_layout.eeprom.address, 1)[0], 0x50);
    EXPECT_FALSE(Box().InProgramMode());
}

// Status 3 is injected into one of the two steps around the erase. A refused entry stops before
// the erase, so its message has no area line. A refused exit comes after it, so the erase result
// is kept, the failure is added, and the whole entry is a LevelError.
TEST_F(OperationsTest, ProgramModeRefusals)
{
    struct Case {
        const char* what;
        uint8_t command;
        std::string message;
    };
    const Case cases[] = {
        {"entering refused", CommandCode::EnterProgramMode,
         "Failed to enter program mode. Error Code: 03.\n"},
        {"leaving refused: the work is done but the result is false", CommandCode::ExitProgramMode,
         "Flash: Erase Successful.\nFailed to exit program mode. Error Code: 03.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        Select({true, false, false});
        Box().InjectStatus(c.command, 3, 1);
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, LevelError);
    }
}

// The first read of the Flash is answered with status 9. One ExitProgramMode must still go out, or
// the box would stay in program mode after the failure.
TEST_F(OperationsTest, AFailedReadBlockStillLeavesProgramMode)
{
    Select({true, false, false});
    Job().ProgramFlashData = FlashRows(kFlash, 4);
    Box().InjectStatus(CommandCode::ReadBlock, 9, 1);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Flash: Failed to Read. Error Code: 09.\n");
    EXPECT_EQ(CommandReports(CommandCode::ExitProgramMode).size(), 1u);
    EXPECT_FALSE(Box().InProgramMode());
}

TEST_F(OperationsTest, RowsThatCannotBeSentAreNamed)
{
    struct Case {
        const char* what;
        Selection selection;
        // Fills the job for one case. The option row of the first case is still in the job during
        // the second, but that one selects Flash only, so the row plays no part.
        std::function<void(ProgramConfigRecord&)> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"an option row without an address, as a configuration file stores it",
         {false, false, true},
         [](ProgramConfigRecord& job) {
             ShapeData row;
             row.name = "WATCHDOG";
             row.literal = true;
             row.bytes = {"0x00"};
             job.ProgramOptionsData = {row};
         },
         "Options: Invalid address \"\".\n"},
        {"a byte text that is not hexadecimal",
         {true, false, false},
         [](ProgramConfigRecord& job) {
             std::vector<ShapeData> rows = FlashRows(kFlash, 1);
             // Byte 3 of the row belongs at 0x08000003, but the message gives the start of the
             // block that holds it, 0x08000000.
             rows[0].bytes[3] = "G1";
             job.ProgramFlashData = rows;
         },
         "Flash: Invalid data \"G1\" in the block at 0x08000000.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        c.prepare(Job());
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_FALSE(Box().InProgramMode());
    }
}

// The two kinds of option row are resolved differently: a literal row carries its value as text,
// here 0x5A, while a choice row names an index, and index 2 in BROWNOUT's list 0, 1, 2 gives the
// value 2.
TEST_F(OperationsTest, OptionsByLiteralValueAndByChoice)
{
    // The sample description of the box's chip: BOOT_SEL at 0x08180002,
    // BROWNOUT at 0x08180003 with the choices Off, 2.1 V, 2.7 V = 0, 1, 2.
    Select({false, false, true});
    auto option = [](const char* name, uint32_t address, bool literal, const char* text,
                     int choice) {
        ShapeData row;
        row.name = name;
        row.address = FormatAddressText(address);
        row.literal = literal;
        row.bytes = {text};
        row.choice = choice;
        return row;
    };
    Job().ProgramOptionsData = {
        option("BOOT_SEL", 0x08180002, true, "0x5A", 0),
        option("BROWNOUT", 0x08180003, false, "S:2", 2),
    };

    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_EQ(LastLog().text, "Options: Successful to program.\n");
    // The options are neighbours, so one read of two bytes covers both.
    const std::vector<uint8_t> options = Box().Chip().Read(ChipArea::Options, 0x08180002, 2);
    EXPECT_EQ(options, (std::vector<uint8_t>{0x5A, 0x02}));
}

// Options are resolved before the box enters program mode. Flash is selected with valid rows as
// well, so a check made only when the options' turn came would leave the chip with new Flash and
// old options.
TEST_F(OperationsTest, AnOptionValueThatCannotBeResolvedStopsProgramAndDownloadUntouched)
{
    // BROWNOUT has three choices (0, 1, 2); a value outside them used to go
    // out as 0 without a word.
    struct Case {
        const char* what;
        ShapeData row;
        const char* text; // after "Options: "
    };
    // Each row gets BROWNOUT's address, even the one with an unknown name, so it is the name and
    // not the address that decides whether the device has the option.
    auto choice = [](const char* name, const char* text, int index) {
        ShapeData row;
        row.name = name;
        row.address = FormatAddressText(0x08180003);
        row.bytes = {text};
        row.choice = index;
        return row;
    };
    const Case cases[] = {
        {"a stored choice past the list", choice("BROWNOUT", "S:7", 7),
         "The value \"S:7\" of the option BROWNOUT is not one of its choices; nothing was "
         "written.\n"},
        {"a choice index past the list", choice("BROWNOUT", "", 9),
         "The value \"9\" of the option BROWNOUT is not one of its choices; nothing was "
         "written.\n"},
        {"an option the device does not have", choice("NO_SUCH_OPTION", "S:1", 1),
         "The option NO_SUCH_OPTION is not an option of this device; its value \"S:1\" cannot "
         "be written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        Select({true, false, true});
        Job().ProgramFlashData = FlashRows(kFlash, 4);
        Job().ProgramOptionsData = {c.row};
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
        EXPECT_EQ(LastLog().text, std::string("Options: ") + c.text);
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_TRUE(CommandReports(CommandCode::EnterProgramMode).empty());
        EXPECT_TRUE(CommandReports(CommandCode::WriteBlock).empty()) << "not even the Flash";

        // The combined sequence must stop at the same check with the same message, before a
        // Download is sent and before the box has a job with options.
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartSequence(); }));
        EXPECT_EQ(LastLog().text, std::string("Options: ") + c.text);
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_TRUE(CommandReports(CommandCode::Download).empty());
        EXPECT_FALSE(Box().Job().options);
    }
}

} // namespace

namespace {

// Programming uses the data as it was when the request was posted. An edit gives the job new rows,
// while the snapshot and the running request keep the old ones alive.
TEST_F(OperationsTest, ARequestsSnapshotSharesTheRowsAndKeepsThemWhileTheJobIsEdited)
{
    Select({true, false, false});
    Job().ProgramFlashData = FlashRows(kFlash, 8, 0x10);
    const SharedRows posted = Job().ProgramFlashData;
    const OperationState snapshot = m_manager->Snapshot();
    EXPECT_EQ(snapshot.job.ProgramFlashData.Pointer(), posted.Pointer())
        << "a snapshot refers to the job's rows, it does not copy them";

    // A slow box keeps the program request running while the window edits.
    Box().SetReportDelay(std::chrono::milliseconds(2));
    // Counted before the start, so that the wait below ends with a new log line and cannot be
    // satisfied by an old one.
    const size_t before = m_window.logLines.size();
    // Started directly instead of through Run, because the job has to be edited while the request
    // is still in progress.
    m_manager->StartProgram();
    // The old rows hold 0x10 to 0x8F over 128 bytes. The new ones start at 0x90, so at each
    // position old and new differ by 0x80, and even a single byte taken from the edited job would
    // be noticed.
    Job().ProgramFlashData = FlashRows(kFlash, 8, 0x90);
    ASSERT_TRUE(RunEventLoopUntil([&] { return m_window.logLines.size() > before; },
                                  std::chrono::seconds(30)));
    EXPECT_EQ(m_window.logLines.back().text, "Flash: Successful to program.\n");
    const std::vector<uint8_t> chip = FlashOnChip(128);
    for (size_t i = 0; i < chip.size(); ++i)
        ASSERT_EQ(chip[i], static_cast<uint8_t>(0x10 + i)) << "byte " << i;
    EXPECT_EQ(snapshot.job.ProgramFlashData, posted);
    EXPECT_EQ(posted, FlashRows(kFlash, 8, 0x10));
}

} // namespace
