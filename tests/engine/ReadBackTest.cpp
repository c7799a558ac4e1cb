// Reading memory units back and writing the tables to the chip, against the
// virtual box.

#include "DecimalText.h"
#include "DeviceCommand.h"
#include "EventLoop.h"
#include "ReadBackFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr uint32_t kFlash = 0x08000000;

// Steps of 7 run through all 256 byte values before repeating: 1, 8, 15 and so on. Data shifted by
// fewer than 256 bytes therefore never matches.
std::vector<uint8_t> Counting(size_t length, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

// Joins the rows by their own lengths and ignores their addresses, so a test that cares where the
// bytes belong checks the address texts separately.
std::vector<uint8_t> RowBytes(const SharedRows& rows)
{
    std::vector<uint8_t> bytes;
    for (size_t row = 0; row < rows.size(); ++row)
        bytes.insert(bytes.end(), rows->Values(row), rows->Values(row) + rows->Length(row));
    return bytes;
}

// The last two cases sit on either side of the 64-bit limit: the largest value is accepted, and
// one more is refused instead of wrapping round to 0. Signs, spaces, prefixes and trailing text
// make the whole text invalid.
TEST(DecimalTextTest, ReadsDecimalOnly)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t value;
    };
    const Case cases[] = {
        {"4096", true, 4096},
        {"010", true, 10}, // decimal means decimal, not octal
        {"0", true, 0},
        {"", false, 0},
        {"0x10", false, 0},
        {"32-Kbyte", false, 0},
        {" 5", false, 0},
        {"+5", false, 0},
        {"-1", false, 0},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t value = 0;
        EXPECT_EQ(ParseDecimalText(c.text, value), c.ok);
        // On failure just the return value matters; what is left in the output is not part of the
        // contract checked here.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The 4096 bytes give 4096 / 64 = 64 read blocks on the wire and 4096 / 16 = 256 rows in the job,
// so the size of a transfer and the size of a row are independent.
TEST_F(ReadBackTest, FlashReadTravelsInBlocksOfSixtyFourAndBecomesSixteenByteRows)
{
    UseChip(SmallFlashLayout());
    const std::vector<uint8_t> image = Counting(4096);
    Box().ModifyChip([&](VirtualChip& chip) { chip.Load(ChipArea::Flash, kFlash, image); });
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);

    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_EQ(Logged(), "Flash: Successful to read flash.");
    EXPECT_FALSE(LoggedError());

    std::vector<SentBlock> flashReads;
    size_t endMarkers = 0;
    // Splits the reads by their parameter. Reads of other areas fall into neither group, so they
    // do not disturb the two counts.
    for (const SentBlock& block : Sent(CommandCode::ReadBlock)) {
        if (block.parameter == kEndMarkerParameter)
            ++endMarkers;
        else if (block.parameter == MemoryArea::Flash)
            flashReads.push_back(block);
    }
    ASSERT_EQ(flashReads.size(), 64u);
    for (size_t i = 0; i < flashReads.size(); ++i) {
        EXPECT_EQ(flashReads[i].address, kFlash + i * 64);
        EXPECT_EQ(flashReads[i].length, 64);
    }
    EXPECT_EQ(endMarkers, 1u) << "one end marker for the whole area";

    const SharedRows& rows = Job().ProgramFlashData;
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(rows->AddressText(1), "0x08000010");
    EXPECT_EQ(rows->Length(255), 16u);
    EXPECT_EQ(RowBytes(rows), image);
    // The flag is set by a completed Flash read; the protected-chip test shows that a refused one
    // leaves it false.
    EXPECT_TRUE(m_manager->FlashReadBack());
    EXPECT_EQ(m_readBackWindow.flashTablesShown, std::vector<size_t>{256});
    EXPECT_FALSE(Box().InProgramMode());
}

TEST_F(ReadBackTest, EepromReadTakesTheChosenAreaOrTheWholeEeprom)
{
    struct Case {
        const char* what;
        bool nvrChip;
        const char* area;
        bool ok;
        std::string message;
        uint32_t start;
        size_t bytes;
    };
    const Case cases[] = {
        {"an NVR area reads 512 bytes from its start", true, "NVR2", true,
         "EEProm(NVR): Successful to read nvr.", 0x08100400, 512},
        {"no NVR area chosen reads nothing, never address 0", true, "", false,
         "EEProm(NVR): No NVR area is chosen to read.\n", 0, 0},
        {"an unknown NVR area reads nothing", true, "NVR9", false,
         "EEProm(NVR): No NVR area is chosen to read.\n", 0, 0},
        {"a plain EEPROM reads whole", false, "", true, "EEProm(NVR): Successful to read eeprom.\n",
         0x08080000, 256},
    };
    // One loop covers both kinds of EEPROM: with NVR areas a name selects 512 bytes, which is 8
    // blocks, and a plain 256-byte EEPROM needs no name and takes 4. A missing or unknown name
    // expects 0 bytes and so 0 blocks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(c.nvrChip ? SampleChipLayout() : PlainEepromLayout());
        const uint32_t base = m_layout.eeprom.address;
        const std::vector<uint8_t> data = Counting(m_layout.eeprom.size, 3);
        Box().ModifyChip([&](VirtualChip& chip) { chip.Load(ChipArea::Eeprom, base, data); });
        m_manager->SetSelectedMemoryUnit(MemoryUnit::Eeprom);
        // Set after UseChip, and set in every case even when empty, so that no area name carries
        // over from the case before.
        m_manager->SetSelectedNvrAreaName(c.area);

        ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
        EXPECT_EQ(Logged(), c.message);
        EXPECT_EQ(LoggedError(), !c.ok);
        std::vector<SentBlock> reads;
        for (const SentBlock& block : Sent(CommandCode::ReadBlock))
            if (block.parameter == MemoryArea::Eeprom)
                reads.push_back(block);
        EXPECT_EQ(reads.size(), c.bytes / 64);
        if (!reads.empty()) {
            // The first address is what tells the areas apart. The pattern repeats every 256 bytes
            // and the areas start 512 apart, so NVR1 and NVR2 hold the same content.
            EXPECT_EQ(reads.front().address, c.start);
        }
        EXPECT_FALSE(Box().InProgramMode());
        if (!c.ok)
            continue;
        // Cuts the expected bytes out of the seeded EEPROM by offset from its base; for the plain
        // chip the offset is 0 and the slice is the whole area.
        const std::vector<uint8_t> expected(data.begin() + (c.start - base),
                                            data.begin() + (c.start - base) + c.bytes);
        EXPECT_EQ(RowBytes(Job().ProgramEEPROMData), expected);
        EXPECT_EQ(Job().ProgramEEPROMData->AddressText(0), FormatAddressText(c.start));
    }
}

// A row keeps the byte read from the chip next to the choice number it stands for. The test
// follows 0x02 from the chip into the row and back, to show that the write uses the byte and not
// the choice.
TEST_F(ReadBackTest, OptionReadBecomesTheJobsOptionRows)
{
    Box().ModifyChip([](VirtualChip& chip) {
        chip.Load(ChipArea::Options, 0x08180003, std::vector<uint8_t>{0x02});
    });
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Options);

    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_EQ(Logged(), "Options: Successful to read options.");
    const std::vector<ShapeData>& rows = Job().ProgramOptionsData;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "BROWNOUT");
    EXPECT_EQ(rows[1].address, "0x08180003");
    EXPECT_EQ(rows[1].bytes, std::vector<ByteText>{"0x02"});
    EXPECT_EQ(rows[1].choice, 221);
    EXPECT_EQ(m_readBackWindow.optionTablesShown, 1);

    // Written back as read: the same byte, not the value of choice 221.
    Box().ModifyChip([](VirtualChip& chip) {
        // The chip is given a different byte first, otherwise finding 0x02 afterwards would not
        // prove that anything was written.
        chip.Load(ChipArea::Options, 0x08180003, std::vector<uint8_t>{0x01});
    });
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
    EXPECT_EQ(Logged(), "Options: Successful to Write options.");
    EXPECT_EQ(Box().Chip().Read(ChipArea::Options, 0x08180003, 1), std::vector<uint8_t>{0x02});
}

// Protection closes the Flash but not the option area, so the second read succeeds on the same
// protected chip.
TEST_F(ReadBackTest, ProtectedChipRefusesFlashReadButNotOptions)
{
    Protect();
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_EQ(Logged(), "Failed to read, the chip is encrypted.");
    EXPECT_TRUE(LoggedError());
    // The refusal must come before the first Flash block. Reads of other areas are allowed, since
    // the engine has to find out that the chip is protected.
    for (const SentBlock& block : Sent(CommandCode::ReadBlock))
        EXPECT_NE(block.parameter, MemoryArea::Flash) << "no Flash block asked of a protected chip";
    EXPECT_FALSE(Box().InProgramMode());
    EXPECT_FALSE(m_manager->FlashReadBack());

    m_manager->SetSelectedMemoryUnit(MemoryUnit::Options);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_EQ(Logged(), "Options: Successful to read options.");
}

// With the box unplugged the run ends with an error before any read block is sent, and the pulse
// still stops, which is what lets RunQuiet return.
TEST_F(ReadBackTest, ReadWithoutTargetStopsBeforeItsBlocks)
{
    Box().Unplug();
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_THAT(Logged(), HasSubstr("The target disconnected."));
    EXPECT_TRUE(LoggedError());
    EXPECT_TRUE(Sent(CommandCode::ReadBlock).empty());
}

TEST_F(ReadBackTest, ClosingDuringReadBackStopsBetweenBlocksAndLeavesProgramMode)
{
    // 512 blocks at 4 ms per report: seconds of work.
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    // Slows every report so that the shutdown is sure to arrive while most of the blocks are still
    // to come.
    Box().SetReportDelay(4ms);
    m_manager->StartReadMemUnit();
    auto flashReads = [&] {
        size_t count = 0;
        for (const SentBlock& block : Sent(CommandCode::ReadBlock))
            count += block.parameter == MemoryArea::Flash;
        return count;
    };
    // Five Flash reads prove that the read-back itself is under way, past the protection read that
    // comes before it. Closing earlier would test a different path.
    ASSERT_TRUE(RunEventLoopUntil([&] { return flashReads() >= 5; }, 10s));
    ASSERT_TRUE(Box().InProgramMode());

    const auto started = std::chrono::steady_clock::now();
    m_manager->Shutdown();
    // The checks after Shutdown run without the event loop, so the work must have wound up by the
    // time it returns. Both bounds, 2 seconds and fewer than 100 of the 512 blocks, would be
    // exceeded if it read to the end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_LT(flashReads(), 100u);
    EXPECT_FALSE(Box().InProgramMode()) << "the read left program mode on its way out";
    // The protection read's exit, then the read-back's own.
    EXPECT_EQ(Sent(CommandCode::ExitProgramMode).size(), 2u);
}

TEST_F(ReadBackTest, ReadPostedWhileProgramRunsWaitsForIt)
{
    Job().MemorySelectFlash = true;
    Job().ProgramFlashData = FlashRows(kFlash, 64, 0x10);
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    // The delay stretches the Program, so the read is posted long before the Program can finish.
    Box().SetReportDelay(1ms);
    // The mark is kept by hand because two operations report here, and the lines of both are
    // needed to judge their order.
    const size_t before = m_readBackWindow.logLines.size();
    m_manager->StartProgram();
    m_manager->StartReadMemUnit();
    // Waits for the read's own line. The Program's line does not contain "read flash", so it
    // cannot end the wait early.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            for (size_t i = before; i < m_readBackWindow.logLines.size(); ++i)
                if (m_readBackWindow.logLines[i].text.find("read flash") != std::string::npos)
                    return true;
            return false;
        },
        60s));
    std::vector<std::string> lines;
    for (size_t i = before; i < m_readBackWindow.logLines.size(); ++i)
        lines.push_back(m_readBackWindow.logLines[i].text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Flash: Successful to program.\n") << "the Program reports first";
    EXPECT_EQ(lines.back(), "Flash: Successful to read flash.");

    // On the wire: every write of the Program before the read's first block.
    const std::vector<HidReport> reports = m_bench.box->WrittenReports();
    size_t lastWrite = 0;
    // Starts at one past the last index, meaning that none has been found; the test inside the
    // loop uses this to keep the first match only.
    size_t firstFlashRead = reports.size();
    for (size_t i = 0; i < reports.size(); ++i) {
        const HidReport& r = reports[i];
        if (r.size() < 7 || r[3] != 0x0C)
            continue;
        if (r[1] == 2 && r[4] == CommandCode::WriteBlock)
            lastWrite = i;
        if (r[1] == 1 && r[4] == CommandCode::ReadBlock && r[6] == MemoryArea::Flash &&
            firstFlashRead == reports.size())
            firstFlashRead = i;
    }
    EXPECT_LT(lastWrite, firstFlashRead);
    // The job began with just the rows to be programmed. The read replaces them with the whole 32
    // KiB Flash, so the Program must have finished with its data by then.
    EXPECT_EQ(RowBytes(Job().ProgramFlashData).size(), 32u * 1024);
}

// ---- Table writes ------------------------------------------------------------------

SharedRows TextRows(std::initializer_list<std::pair<const char*, std::vector<ByteText>>> rows)
{
    // Rows are built from text and not from bytes, so an empty cell or an address such as
    // "nowhere" reaches the engine just as a user could have typed it.
    RowListBuilder builder;
    for (const auto& [address, bytes] : rows)
        builder.AddTextRow(address, bytes.data(), bytes.size());
    return builder.Build();
}

TEST_F(ReadBackTest, TableWriteSendsWhatTheTableShows)
{
    // The bytes run from 0x40 to 0x5F, so the four expected values 40, 41, 5E and 5F show that
    // both ends of the row arrived. A row cut at 16 bytes would leave FF in the last two.
    std::vector<ByteText> longRow;
    for (uint8_t i = 0; i < 32; ++i)
        longRow.push_back(ByteText::FromByte(static_cast<uint8_t>(0x40 + i)));
    struct Case {
        const char* what;
        SharedRows table;
        bool ok;
        std::string message;
        uint32_t at;
        std::vector<uint8_t> chip; // read from `at`
        size_t writeBlocks;
    };
    // In the first case the 05 is dropped, because an empty cell ends its row. In the third, the
    // valid row holding 11 is not written either: one bad address refuses the table before the
    // first block, and the FF expected at the Flash base checks that.
    const std::vector<Case> cases = {
        {"cells after an empty one are not written",
         TextRows({{"0x08000020", {"01", "02", "03", "", "05"}}}),
         true,
         "Flash: Successful to Write flash.",
         0x08000020,
         {0x01, 0x02, 0x03, 0xFF, 0xFF},
         1},
        {"a 32-byte row writes all 32 bytes at its own address",
         TextRows({{"0x08000100", longRow}}),
         true,
         "Flash: Successful to Write flash.",
         0x08000100,
         {0x40, 0x41, 0x5E, 0x5F},
         1},
        {"a row whose address does not parse is refused, never written at the start",
         TextRows({{"0x08000000", {"11"}}, {"nowhere", {"22"}}}),
         false,
         "Flash: Invalid address \"nowhere\".\n",
         kFlash,
         {0xFF},
         0},
        {"an empty table writes nothing",
         TextRows({{"0x08000000", {""}}}),
         false,
         "Flash: Write data is empty.\n",
         kFlash,
         {0xFF},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(SampleChipLayout());
        ConnectFirst();
        m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
        // This is what the window hands over when the engine asks for the table to write.
        m_readBackWindow.tableRows = c.table;
        ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
        EXPECT_EQ(Logged(), c.message);
        EXPECT_EQ(LoggedError(), !c.ok);
        // A write that succeeds adds one end marker to its data blocks; a refused one sends
        // neither.
        EXPECT_EQ(Sent(CommandCode::WriteBlock).size(), c.writeBlocks + (c.ok ? 1 : 0))
            << "blocks and the end marker";
        const std::vector<uint8_t> row = Box().Chip().Read(ChipArea::Flash, c.at, 0x20);
        // A four-byte expectation is the first two and last two of a 32-byte row.
        const std::vector<uint8_t> chip =
            c.chip.size() == 4 ? std::vector<uint8_t>{row.at(0), row.at(1), row.at(30), row.at(31)}
                               : std::vector<uint8_t>(row.begin(), row.begin() + c.chip.size());
        EXPECT_EQ(chip, c.chip);
        EXPECT_FALSE(Box().InProgramMode());
    }
}

// The Flash is 32 KiB and ends at 0x08008000. A 16-byte row at 0x08007FF8 runs to 0x08008008, so
// its start is inside and just its end is out of range; the check has to use the end.
TEST_F(ReadBackTest, WritePastTheChipAsksAndCancelLeavesTheChipUntouched)
{
    struct Case {
        const char* what;
        const char* address;
    };
    const Case cases[] = {
        {"the last row ends past the Flash", "0x08007FF8"},
        // Without 64-bit arithmetic the end wraps round to 8 and looks inside.
        {"the last row ends past 0xFFFFFFFF", "0xFFFFFFF8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(SampleChipLayout());
        // Questions from the case before stay in the window, and the comparison below expects
        // exactly one.
        m_readBackWindow.questions.clear();
        m_readBackWindow.answerOk = false;
        m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
        // The first row lies inside the chip and could be written on its own. Cancelling must hold
        // it back too, which the blank check proves.
        m_readBackWindow.tableRows = TextRows(
            {{"0x08000000", {"AA"}}, {c.address, std::vector<ByteText>(16, ByteText("55"))}});
        ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
        EXPECT_EQ(m_readBackWindow.questions,
                  std::vector<std::string>{"The write address larger than the chip memory "
                                           "range.\nDo you want to continue?"});
        EXPECT_EQ(Logged(), "Flash: The write address larger than the chip memory range.");
        EXPECT_TRUE(Sent(CommandCode::WriteBlock).empty());
        EXPECT_TRUE(Box().Chip().IsBlank(ChipArea::Flash));
        EXPECT_FALSE(Box().InProgramMode());
    }
}

TEST_F(ReadBackTest, NvrWriteNeedsAChosenArea)
{
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Eeprom);
    // The row is well formed, so the missing area is the one reason left for the refusal.
    m_readBackWindow.tableRows = TextRows({{"0x00000000", {"01", "02"}}});
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
    EXPECT_EQ(Logged(), "EEProm: No NVR area is chosen to write.\n");
    EXPECT_TRUE(LoggedError());
    EXPECT_TRUE(Sent(CommandCode::WriteBlock).empty());
    EXPECT_FALSE(Box().InProgramMode());

    m_manager->SetSelectedNvrAreaName("NVR1");
    // The same two bytes go through once an area is chosen and the row's address lies in it; the
    // row address is the absolute chip address, not an offset into the area.
    m_readBackWindow.tableRows = TextRows({{"0x08100200", {"01", "02"}}});
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
    EXPECT_EQ(Logged(), "EEProm: Successful to Write nvr.");
    EXPECT_EQ(Box().Chip().Read(ChipArea::Eeprom, 0x08100200, 2), (std::vector<uint8_t>{1, 2}));
}

TEST_F(ReadBackTest, NvrRowsOutsideTheChosenAreaAreRefusedAndNothingIsWritten)
{
    // NVR1 is 0x08100200 to 0x081003FF; a table read from NVR0 and not
    // relabelled would land in NVR0.
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Eeprom);
    m_manager->SetSelectedNvrAreaName("NVR1");
    // The row that fits comes first on purpose. If rows were checked one at a time while writing,
    // its block would be sent before the second row was refused.
    m_readBackWindow.tableRows =
        TextRows({{"0x08100200", {"01", "02"}}, {"0x08100000", {"03", "04"}}});
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartWriteMemUnit(); }));
    EXPECT_EQ(Logged(), "EEProm: The row at 0x08100000 lies outside the NVR area NVR1 (0x08100200 "
                        "to 0x081003FF); nothing was written.\n");
    EXPECT_TRUE(LoggedError());
    EXPECT_TRUE(Sent(CommandCode::WriteBlock).empty()) << "not even the rows inside it";
    EXPECT_FALSE(Box().InProgramMode());
}

} // namespace
