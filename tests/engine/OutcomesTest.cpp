// What the operations report when the target's verdict is bad or an exchange
// fails: the error paths, sector erase, option verify, and failures that must
// never look like successes.

#include "DeviceCommand.h"
#include "EngineFixture.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Drives the engine into its failure cases with a virtual box and checks that a bad verdict, a
// refused or unanswered command and an unusable image are shown as errors. A test arranges the
// chip, the job and the way the box misbehaves, starts an operation through Run and compares the
// log text and level. Where the traffic matters it also counts the commands the box received, and
// those counts go on growing over the operations of a test. Program mode has to be left again
// after a failure, so several tests end by asking the box about it.
constexpr uint32_t kFlash = 0x08000000;

// The helpers are public because the lambdas in the case tables get a plain OutcomesTest
// reference. The subclass that TEST_F generates could not reach protected members through it.
class OutcomesTest : public EngineTest {
public:
    // The case tables arrange through these.
    using EngineTest::Box;
    using EngineTest::Job;

    // Sets the unselected flags to false too, so nothing of an earlier selection remains.
    void Select(bool flash, bool eeprom, bool options)
    {
        Job().MemorySelectFlash = flash;
        Job().MemorySelectEEPROM = eeprom;
        Job().MemorySelectOptions = options;
    }
    // End markers of `command` on the wire: parameter 237 at bytes 5 and 6.
    size_t EndMarkers(uint8_t command) const
    {
        size_t count = 0;
        // 237 is 0x00ED and goes out high byte first, so byte 5 has to be 0. Both bytes are needed
        // to tell a marker from an ordinary block of the same command.
        for (const HidReport& report : CommandReports(command))
            if (report[5] == 0x00 && report[6] == kEndMarkerParameter)
                ++count;
        return count;
    }
    // Builds a literal option row, whose text is the value itself. The choice index keeps its
    // default.
    static ShapeData Option(const char* name, uint32_t address, const char* value)
    {
        ShapeData row;
        row.name = name;
        row.address = FormatAddressText(address);
        row.literal = true;
        row.bytes = {value};
        return row;
    }
};

// The exchanges in these cases work, and it is the content of the answer that is bad. That must
// come out at LevelError even though the operation ran to its end.
TEST_F(OutcomesTest, ABadVerdictIsShownAsAFailure)
{
    struct Case {
        const char* what;
        // Puts the chip, the job and the selection into the state the case needs, just before the
        // start.
        std::function<void(OutcomesTest&)> arrange;
        void (ProgramManager::*start)();
        std::string message;
    };
    const Case cases[] = {
        {"verify finds the chip different",
         [](OutcomesTest& t) {
             t.Job().ProgramFlashData = FlashRows(kFlash, 1, 0x40);
             t.Select(true, false, false);
         },
         &ProgramManager::StartVerify, "Flash: unequal.\n"},
        {"blank check finds data",
         [](OutcomesTest& t) {
             t.Box().ModifyChip([](VirtualChip& chip) { chip.Load(ChipArea::Flash, kFlash, {1}); });
             t.Select(true, false, false);
         },
         &ProgramManager::StartBlankCheck, "Flash: Not Blank.\n"},
        {"the chip fails the erase",
         [](OutcomesTest& t) {
             t.Box().ModifyChip([](VirtualChip& chip) { chip.SetEraseFails(true); });
             t.Select(true, false, false);
         },
         &ProgramManager::StartErase, "Flash: Erase Failed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        c.arrange(*this);
        ASSERT_TRUE(Run([&](ProgramManager& m) { (m.*c.start)(); }));
        EXPECT_EQ(LastLog().text, c.message) << "the text is kept";
        EXPECT_EQ(LastLog().level, LevelError);
        // Asserted first, since back() on an empty vector is undefined.
        ASSERT_FALSE(m_window.statusChanges.empty());
        EXPECT_EQ(m_window.statusChanges.back().field, 2);
        EXPECT_EQ(m_window.statusChanges.back().text, c.message);
        EXPECT_TRUE(m_window.statusChanges.back().warn) << "status field 2 is highlighted";
    }
}

// One operation covers two areas with opposite results, and neither result may colour the other's
// line.
TEST_F(OutcomesTest, EachAreaIsShownAtItsOwnLevel)
{
    // Flash holds the job, the EEPROM is blank where the job expects 0x50.
    Select(true, true, false);
    Job().ProgramFlashData = FlashRows(kFlash, 2, 0x10);
    Job().ProgramEEPROMData = FlashRows(m_layout.eeprom.address, 1, 0x50);
    Box().ModifyChip([](VirtualChip& chip) {
        // 32 bytes match the two rows of 16, counting from 0x10 to 0x2F, so the Flash verifies as
        // equal.
        std::vector<uint8_t> bytes(32);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(0x10 + i);
        chip.Load(ChipArea::Flash, kFlash, bytes);
    });
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    const auto lines = CompletionLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Flash: equal.\n");
    EXPECT_EQ(lines[0].level, LevelSuccess);
    EXPECT_EQ(lines[1].text, "EEProm: unequal.\n");
    EXPECT_EQ(lines[1].level, LevelError);
    // One failed area is enough to highlight the status field.
    EXPECT_TRUE(m_window.statusChanges.back().warn);

    // Blank check: the Flash line fails, the note on the EEPROM does not.
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    // These are the lines of the latest operation alone: two again, not four.
    const auto blank = CompletionLines();
    ASSERT_EQ(blank.size(), 2u);
    EXPECT_EQ(blank[0].text, "Flash: Not Blank.\n");
    EXPECT_EQ(blank[0].level, LevelError);
    EXPECT_EQ(blank[1].text, "EEProm: Blank check not allowed.\n");
    EXPECT_EQ(blank[1].level, LevelSuccess);
}

// Each case breaks one exchange. A refusal puts its status code into the message, while a missing
// answer has no code to show.
TEST_F(OutcomesTest, ErrorPaths)
{
    // Reports the box receives from the start of an operation: identification
    // and its status (2), program mode and its status (4), then the area.
    struct Case {
        const char* what;
        std::function<void(OutcomesTest&)> arrange;
        void (ProgramManager::*start)();
        // Only the beginning of the message is compared, so the text may go on after it.
        std::string messageStart;
    };
    const Case cases[] = {
        {"erase refused with a status code",
         [](OutcomesTest& t) { t.Box().InjectStatus(CommandCode::EraseArea, 5, 1); },
         &ProgramManager::StartErase, "Flash: Failed to Erase. Error Code: 05.\n"},
        {"erase block unanswered",
         [](OutcomesTest& t) { t.Box().NoAnswerTo(CommandCode::EraseArea, 1); },
         &ProgramManager::StartErase, "Flash: Failed to Erase.\n"},
        {"blank check refused with a status code",
         [](OutcomesTest& t) { t.Box().InjectStatus(CommandCode::BlankCheck, 6, 1); },
         &ProgramManager::StartBlankCheck, "Flash: Failed to Bank Check. Error Code: 06.\n"},
        {"blank check block unanswered",
         [](OutcomesTest& t) { t.Box().NoAnswerTo(CommandCode::BlankCheck, 1); },
         &ProgramManager::StartBlankCheck, "Flash: Failed to Bank Check.\n"},
        {"the write end marker is lost",
         [](OutcomesTest& t) {
             // One row of 16 bytes makes one block, which fixes the number of reports before the
             // marker at 4 + 2 + 1 = 7.
             t.Job().ProgramFlashData = FlashRows(kFlash, 1);
             t.Box().UnplugOnReport(8); // 4, the block (2) and its status (1), the marker
         },
         &ProgramManager::StartProgram, "Flash: Failed to Write End.\n"},
        {"the read end marker is lost",
         [](OutcomesTest& t) {
             // The read block takes one report where the write block takes two, so the marker
             // comes one report earlier: 4 + 1 + 1 = 6 go before it.
             t.Job().ProgramFlashData = FlashRows(kFlash, 1);
             t.Box().UnplugOnReport(7); // 4, the block (1) and its status (1), the marker
         },
         &ProgramManager::StartVerify, "Flash: Failed to Read End.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        Select(true, false, false);
        c.arrange(*this);
        ASSERT_TRUE(Run([&](ProgramManager& m) { (m.*c.start)(); }));
        // rfind with position 0 can only match at the start of the text, so this is a starts-with
        // test.
        EXPECT_EQ(LastLog().text.rfind(c.messageStart, 0), 0u) << LastLog().text;
        EXPECT_EQ(LastLog().level, LevelError);
        // Two of the cases unplugged the box, so it is plugged in again before its mode is
        // checked.
        Box().Plug();
        EXPECT_FALSE(Box().InProgramMode());
    }
}

// The steps share one box and follow on each other: two good sectors, an unknown name, a chip that
// fails, and no choice at all.
TEST_F(OutcomesTest, SectorErase)
{
    // The sample description: NVR0..NVR3 at 0x08100000 + n * 0x200.
    Select(false, true, false);
    Job().EraseType = EraseMode::Sectors;
    // The EEPROM is filled with 0x00 so that an erased byte, 0xFF, can be told from an untouched
    // one.
    Box().ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Eeprom, m_layout.eeprom.address,
                  std::vector<uint8_t>(m_layout.eeprom.size, 0x00));
    });
    // The chosen sectors are handed to the manager and not stored in the job, so each step sets
    // them before its erase.
    m_manager->SetChosenSectors({"NVR1", "NVR3"});
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
    EXPECT_EQ(LastLog().text, "Eeprom(NVR): Erase sector Successful.Erase sector Successful.")
        << "no line breaks between sectors";
    EXPECT_EQ(LastLog().level, LevelSuccess);
    const auto sectors = CommandReports(CommandCode::EraseSector);
    ASSERT_EQ(sectors.size(), 2u);
    // The address sits in bytes 7 to 10, lowest byte first: 0x08100200 travels as 00 02 10 08.
    // Each byte is widened to uint32_t before its shift, since a promoted int shifted by 24 could
    // reach the sign bit.
    auto addressOf = [](const HidReport& report) {
        return uint32_t(report[7]) | uint32_t(report[8]) << 8 | uint32_t(report[9]) << 16 |
               uint32_t(report[10]) << 24;
    };
    // Sector 1 lies at 0x08100000 + 1 * 0x200 and sector 3 at 0x08100000 + 3 * 0x200.
    EXPECT_EQ(addressOf(sectors[0]), 0x08100200u);
    EXPECT_EQ(addressOf(sectors[1]), 0x08100600u);
    // A local copy of the chip as it is after the first erase.
    const VirtualChip chip = Box().Chip();
    EXPECT_EQ(chip.Read(ChipArea::Eeprom, 0x08100000, 1)[0], 0x00) << "NVR0 kept";
    EXPECT_EQ(chip.Read(ChipArea::Eeprom, 0x08100200, 1)[0], 0xFF) << "NVR1 erased";
    EXPECT_EQ(chip.Read(ChipArea::Eeprom, 0x08100600, 1)[0], 0xFF) << "NVR3 erased";

    // A name the description does not list goes out as address 0, which the
    // box refuses.
    m_manager->SetChosenSectors({"NVR9"});
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
    // back() picks the newest report, because those of the first erase are still in the list.
    EXPECT_EQ(addressOf(CommandReports(CommandCode::EraseSector).back()), 0u);
    EXPECT_EQ(LastLog().text, "Eeprom(NVR): Failed to Erase sector. Error Code: 04.\n");
    EXPECT_EQ(LastLog().level, LevelError);

    // The chip fails the sector erase.
    m_manager->SetChosenSectors({"NVR0"});
    Box().ModifyChip([](VirtualChip& chip) { chip.SetEraseFails(true); });
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
    EXPECT_EQ(LastLog().text, "Eeprom(NVR): Erase sector Failed.");
    EXPECT_EQ(LastLog().level, LevelError);

    // Nothing chosen: a failure that says so, and no sector block.
    const size_t before = CommandReports(CommandCode::EraseSector).size();
    m_manager->SetChosenSectors({});
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
    EXPECT_EQ(LastLog().text, "Eeprom(NVR): No sector was chosen to erase.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(CommandReports(CommandCode::EraseSector).size(), before);
    EXPECT_FALSE(Box().InProgramMode());
}

// The first verify reads both options and closes with an end marker. The second changes only the
// first row, so the matching BROWNOUT after it must not be read any more.
TEST_F(OutcomesTest, VerifyOptions)
{
    Select(false, false, true);
    Box().ModifyChip([](VirtualChip& chip) {
        chip.Load(ChipArea::Options, 0x08180002, {0x5A, 0x02});
    });
    Job().ProgramOptionsData = {Option("BOOT_SEL", 0x08180002, "5A"),
                                Option("BROWNOUT", 0x08180003, "02")};
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Options: equal.\n");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(EndMarkers(CommandCode::ReadBlock), 1u);

    // The first difference ends the check at once: no further read, no end
    // marker.
    Job().ProgramOptionsData[0].bytes = {"5B"};
    // Taken before the second run, so that its reads can be told from those of the first.
    const size_t reads = CommandReports(CommandCode::ReadBlock).size();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartVerify(); }));
    EXPECT_EQ(LastLog().text, "Options: unequal.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(CommandReports(CommandCode::ReadBlock).size(), reads + 1) << "one read only";
    // The count covers both runs, and the one marker in it is from the first verify.
    EXPECT_EQ(EndMarkers(CommandCode::ReadBlock), 1u) << "no read end marker this time";
    EXPECT_FALSE(Box().InProgramMode());
}

TEST_F(OutcomesTest, StatusEighteenMergesTheShortIdentification)
{
    // The full identification's first two characters are not the target's;
    // the short one gives them.
    VirtualChipLayout layout = SampleChipLayout();
    const std::string real = layout.identifier;
    // Only a merge can restore the identifier: the short one supplies the first two characters and
    // the full one the rest, from index 2 on. Without it the target would be reported with XX in
    // front.
    layout.identifier = "XX" + real.substr(2);
    layout.shortIdentifier = real.substr(0, 2);
    UseLayout(layout);
    Box().InjectStatus(CommandCode::Identify, StatusCode::Acceptable, 1);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
    EXPECT_EQ(LastLog().text, "Successful to connect target.");
    EXPECT_EQ(m_manager->TargetId(), real);
    EXPECT_EQ(StatusField(1), "Device: " + real);
}

// Extra zeros change an address text but not its value. Whether rows are neighbours and can share
// a block must be decided by value, or these four would be split.
TEST_F(OutcomesTest, AddressesWithLeadingZerosAreReadByValue)
{
    Select(true, false, false);
    std::vector<ShapeData> rows = FlashRows(kFlash, 4);
    // 0x08000000 becomes 0x0008000000, as substr(2) drops the old 0x before the longer prefix is
    // added.
    for (ShapeData& row : rows)
        row.address = "0x00" + row.address.substr(2); // ten digits
    Job().ProgramFlashData = rows;
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_EQ(LastLog().text, "Flash: Successful to program.\n");
    EXPECT_EQ(CommandReports(CommandCode::WriteBlock).size(), 1u + 1u)
        << "four contiguous rows travel as one block";
    // The rows count up from 0, so the last of the 4 * 16 bytes holds 63.
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, kFlash + 63, 1)[0], 63);
}

TEST_F(OutcomesTest, AnImageThatDoesNotFitIsRefusedBeforeAnyBlock)
{
    // 32 KiB of Flash at 0x08000000: the last row reaches past its end.
    Select(true, false, false);
    // The rows start at 0x08007FE0, 0x08007FF0 and 0x08008000. Two still fit, and the third begins
    // one past the last Flash address, so the message names that one.
    Job().ProgramFlashData = FlashRows(kFlash + 0x7FE0, 3);
    const ProgramConfigRecord before = Job();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_EQ(LastLog().text, "Flash: The image does not fit the chip: 0x08008000 lies outside "
                              "the Flash at 0x08000000 to 0x08007FFF.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    // The whole image is checked before program mode is entered, so the two rows that would fit
    // are not written either.
    EXPECT_TRUE(CommandReports(CommandCode::EnterProgramMode).empty());
    EXPECT_TRUE(CommandReports(CommandCode::WriteBlock).empty());
    EXPECT_TRUE(Box().Chip().IsBlank(ChipArea::Flash));
    // A refused job keeps its rows and is not cut down to those that fit.
    EXPECT_EQ(Job().ProgramFlashData, before.ProgramFlashData);

    // Below the start, the row's own address is named.
    Job().ProgramFlashData = FlashRows(kFlash - 0x10, 2);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
    EXPECT_NE(LastLog().text.find("0x07FFFFF0 lies outside"), std::string::npos) << LastLog().text;
}

// An answer that comes after the waiting time counts as no answer, so these messages carry no
// error code, unlike those of a refusal. A late exit still keeps the erase result in the text.
TEST_F(OutcomesTest, ProgramModeStepsWhoseBlockTimedOutFail)
{
    struct Case {
        const char* what;
        uint8_t command;
        std::string message;
    };
    const Case cases[] = {
        {"entering answered late", CommandCode::EnterProgramMode, "Failed to enter program mode."},
        {"leaving answered late", CommandCode::ExitProgramMode,
         "Flash: Erase Successful.\nFailed to exit program mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        Select(true, false, false);
        // The delay applies to one answer only, so a second try at the same command is answered in
        // time.
        Box().LateAnswerTo(c.command, 150ms, 1);
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, LevelError);
        // The box may have carried out the enter command although its answer was late, so even a
        // failed entry has to be followed by an exit.
        EXPECT_FALSE(Box().InProgramMode()) << "the box is asked to leave it";
    }
}

// On Linux, udev rules grant access to a device, so a box that is present but cannot be opened
// calls for a hint at them. The text must start with the lost connection and name the rules file
// further on.
TEST_F(OutcomesTest, ABoxThatRefusesToOpenDuringAnOperationGetsTheUdevHint)
{
    Select(true, false, false);
    Box().SetRefusesOpen(true);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text.rfind("The target disconnected.\n", 0), 0u) << LastLog().text;
    EXPECT_NE(LastLog().text.find("70-velkprog.rules"), std::string::npos);
    EXPECT_EQ(LastLog().level, LevelError);
}

} // namespace
