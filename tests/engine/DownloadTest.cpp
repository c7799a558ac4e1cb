// The download of a whole job into the box, checked on the box's side: the
// box stores each part it accepts (whole, checksum good, closed by its end
// marker) and notes the order the parts arrived in; the tests decode what it
// stored, never run the host's builders.

#include "BoxPackage.h"
#include "CatalogueChipLayout.h"
#include "DeviceCommand.h"
#include "EngineFixture.h"
#include "HexText.h"

#include <gtest/gtest.h>

namespace {

using Outcome = PartArrival::Outcome;

constexpr uint32_t kFlashBase = 0x08000000;
constexpr uint32_t kNvrBase = 0x08100000;
constexpr uint32_t kBootSel = 0x08180002;
constexpr uint32_t kBrownout = 0x08180003;
constexpr uint32_t kWatchdog = 0x08180004;
constexpr uint32_t kSafeKey = 0x08180000;

// The box is expected to hold the byte the choice stands for. In these tests a plain text such as
// "0x01" goes with the index in `choice`, while "S:2" beside index 0 is expected to mean choice 2.
ShapeData ChoiceOption(const std::string& name, uint32_t address, const std::string& text,
                       int32_t choice)
{
    ShapeData row;
    row.name = name;
    row.address = FormatAddressText(address);
    row.bytes = {ByteText(text)};
    row.choice = choice;
    return row;
}

// Index 0 is only a filler here: with `literal` set the text itself is the value in hex, so "5A"
// must reach the box as 0x5A.
ShapeData LiteralOption(const std::string& name, uint32_t address, const std::string& text)
{
    ShapeData row = ChoiceOption(name, address, text, 0);
    row.literal = true;
    return row;
}

// Lists every arrival whatever its outcome, so a part sent twice shows up twice. Pair it with
// AllStored to know that the parts were also accepted.
std::vector<uint16_t> PartsInOrder(const DownloadedJob& job)
{
    std::vector<uint16_t> parts;
    for (const PartArrival& arrival : job.arrivals)
        parts.push_back(arrival.part);
    return parts;
}

// An empty arrival list also gives true, so this proves something only beside a check of which
// parts arrived.
bool AllStored(const DownloadedJob& job)
{
    for (const PartArrival& arrival : job.arrivals)
        if (arrival.outcome != Outcome::Stored)
            return false;
    return true;
}

// Values wrap at 256 through the cast, as they do in FlashRows, so the two agree for the same
// first byte. Counting(0xA0, 32) runs from 0xA0 to 0xBF.
std::vector<uint8_t> Counting(uint8_t first, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

class DownloadTest : public EngineTest {
protected:
    // Options by index, by a stored "S:n" text and as a literal; 80 bytes of
    // Flash (one full block and one of 16); 32 bytes of NVR.
    void FullJob()
    {
        ProgramConfigRecord& job = Job();
        // Job() refers to the manager's own record, so assigning a new one clears every setting
        // left by an earlier case. Tests that loop over cases rely on this and must change
        // settings after FullJob, not before.
        job = ProgramConfigRecord();
        job.MemorySelectFlash = job.MemorySelectEEPROM = job.MemorySelectOptions = true;
        job.ProgramFlashData = FlashRows(kFlashBase, 5, 0);
        job.ProgramEEPROMData = FlashRows(kNvrBase, 2, 0xA0);
        job.ProgramOptionsData = {
            ChoiceOption("BOOT_SEL", kBootSel, "0x01", 1),
            ChoiceOption("BROWNOUT", kBrownout, "S:2", 0),
            LiteralOption("WATCHDOG", kWatchdog, "5A"),
        };
    }

    // True means only that the operation logged something in time. A failed download logs too, so
    // callers check the level of LastLog as well.
    bool Start()
    {
        return Run([](ProgramManager& m) { m.StartSequence(); });
    }
};

TEST_F(DownloadTest, ThePartsTravelInOrderAndTheBoxStoresWhatTheJobHolds)
{
    FullJob();
    ASSERT_TRUE(Start());
    EXPECT_EQ(LastLog().text, "Successful to download datas.");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(StatusField(2), "Successful to download datas.");

    const DownloadedJob stored = Box().Job();
    // Part 0 has to come last, after 1, 2 and 3. Comparing the whole vector also catches a missing
    // or repeated part.
    EXPECT_EQ(PartsInOrder(stored), (std::vector<uint16_t>{1, 2, 3, 0}));
    EXPECT_TRUE(AllStored(stored));
    ASSERT_TRUE(stored.options && stored.eeprom && stored.flash && stored.information);

    const std::vector<BoxPackage::OptionEntry> options = BoxPackage::OptionEntries(*stored.options);
    ASSERT_EQ(options.size(), 3u);
    // The count of entries sits at byte 4 of the options package as a little-endian 32-bit number,
    // and must agree with the entries decoded from it.
    EXPECT_EQ(BoxPackage::ReadLe32(*stored.options, 4), 3u);
    const std::pair<uint32_t, uint8_t> expected[] = {
        {kBootSel, 0x01}, {kBrownout, 0x02}, {kWatchdog, 0x5A}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(options[i].address, expected[i].first) << i;
        EXPECT_EQ(options[i].value, expected[i].second) << i;
    }

    // The five rows are contiguous, so they merge into one run of 80 bytes that is cut at 64: one
    // segment of 64 bytes and one of 16, the second starting at kFlashBase + 64.
    const std::vector<BoxPackage::Segment> flash = BoxPackage::Segments(*stored.flash);
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_EQ(flash[0].address, kFlashBase);
    EXPECT_EQ(flash[0].bytes, Counting(0, 64));
    EXPECT_EQ(flash[1].address, kFlashBase + 64);
    EXPECT_EQ(flash[1].bytes, Counting(64, 16));
    const std::vector<BoxPackage::Segment> eeprom = BoxPackage::Segments(*stored.eeprom);
    ASSERT_EQ(eeprom.size(), 1u);
    EXPECT_EQ(eeprom[0].address, kNvrBase);
    EXPECT_EQ(eeprom[0].bytes, Counting(0xA0, 32));

    const BoxPackage::InformationRecord info = BoxPackage::DecodeInformation(*stored.information);
    EXPECT_EQ(stored.information->size(), 48u);
    EXPECT_EQ(info.deviceType, "QZ8N16");
    EXPECT_EQ(info.selection, 0x07);
    // The record gives the size of each stored package, headers included, not the number of data
    // bytes in it.
    EXPECT_EQ(info.optionSize, stored.options->size());
    EXPECT_EQ(info.eepromSize, stored.eeprom->size());
    EXPECT_EQ(info.flashSize, stored.flash->size());
    // 8 bytes of package header, 8 more for each of the two segments and 80 data bytes make 104.
    EXPECT_EQ(info.flashSize, 8u + 2 * 8 + 80);
    EXPECT_EQ(info.eepromStart, kNvrBase);
    EXPECT_EQ(info.flashStart, kFlashBase);
    // Each field holds one decimal digit, so 3 and 3 mean 3.3 V. Equal digits cannot show the two
    // fields swapped; the 5.0 V test below can.
    EXPECT_EQ(info.voltageTenths, 3);
    EXPECT_EQ(info.voltageUnits, 3);
    EXPECT_EQ(info.chipBits, 8);
    EXPECT_EQ(info.reserved11, 0);
    EXPECT_EQ(info.reserved47, 0);
    // No program mode: the box only stores the job.
    EXPECT_TRUE(CommandReports(CommandCode::EnterProgramMode).empty());
}

TEST_F(DownloadTest, AllFourPartsGoWhateverTheSelectionAndAnEmptyEepromIsEightBytes)
{
    FullJob();
    ProgramConfigRecord& job = Job();
    // Only the flags are cleared. The Flash and option rows stay in the job, so the parts sent do
    // not depend on the selection, which reaches the box only as a zero byte in the record.
    job.MemorySelectFlash = job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    job.ProgramEEPROMData = SharedRows();
    ASSERT_TRUE(Start());
    EXPECT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
    const DownloadedJob stored = Box().Job();
    EXPECT_EQ(PartsInOrder(stored), (std::vector<uint16_t>{1, 2, 3, 0}));
    ASSERT_TRUE(stored.eeprom);
    // With no rows there is no segment, and what remains is the 8-byte header that the Flash size
    // above also counts.
    EXPECT_EQ(*stored.eeprom, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BoxPackage::DecodeInformation(*stored.information).selection, 0);
}

TEST_F(DownloadTest, TheRecordCarriesTheJobsSettings)
{
    struct Case {
        const char* what;
        std::function<void(ProgramConfigRecord&)> set;
        uint8_t externalPower, selection, operation;
        uint32_t programTimes, specifiedAddress, specifiedData;
    };
    // The selection byte is 0x07 with Flash, EEPROM and options chosen. Dropping Flash clears bit
    // 0 and the two "specified" flags add 0x08 and 0x10, which gives 0x1E. In the operation byte
    // the first case sets two bits (0x14) and the second five others (0xCB), one for each setting
    // made.
    const Case cases[] = {
        {"erase type 2 with blank check",
         [](ProgramConfigRecord& j) {
             j.EraseType = 2;
             j.BlankCheck = true;
         },
         0, 0x07, 0x14, 0, 0, 0},
        {"every operation flag, erase type 1, times \"010\" is ten",
         [](ProgramConfigRecord& j) {
             j.Programming = j.Verify = j.ProgramTimesEnable = j.EncryptEnable = true;
             j.EraseType = 1;
             // The leading zero must not turn the text into octal, which would give 8.
             j.ProgramTimes = "010";
         },
         0, 0x07, 0xCB, 10, 0, 0},
        {"specified address and data, external power",
         [](ProgramConfigRecord& j) {
             j.MemorySelectFlash = false;
             j.SpecifiedAddrEnable = j.SpecifiedIncreaseEnable = true;
             j.SpecifiedAddress = "0x1FF";
             // Two bytes are given but the record is expected to carry just the first, 0xA5.
             j.SpecifiedData = "A5 B6";
             j.UserExternalPower = true;
         },
         1, 0x1E, 0x00, 0, 0x1FF, 0xA5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullJob();
        c.set(Job());
        ASSERT_TRUE(Start());
        ASSERT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
        const DownloadedJob stored = Box().Job();
        ASSERT_TRUE(stored.information);
        const BoxPackage::InformationRecord info =
            BoxPackage::DecodeInformation(*stored.information);
        EXPECT_EQ(info.externalPower, c.externalPower);
        EXPECT_EQ(info.selection, c.selection);
        EXPECT_EQ(info.operation, c.operation);
        EXPECT_EQ(info.programTimes, c.programTimes);
        EXPECT_EQ(info.specifiedAddress, c.specifiedAddress);
        EXPECT_EQ(info.specifiedData, c.specifiedData);
    }
}

TEST_F(DownloadTest, EncryptPutsTheKeyByteAndSharedAddressesMakeOneEntry)
{
    FullJob();
    Job().EncryptEnable = true;
    // A second row at BOOT_SEL's address: one entry, the later value.
    Job().ProgramOptionsData.push_back(LiteralOption("BOOT_COPY", kBootSel, "7E"));
    ASSERT_TRUE(Start());
    ASSERT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
    const DownloadedJob stored = Box().Job();
    ASSERT_TRUE(stored.options);
    // The box kept it: its checksum matched in the order laid out.
    const std::vector<BoxPackage::OptionEntry> entries = BoxPackage::OptionEntries(*stored.options);
    // The three rows of FullJob, BOOT_COPY and the key would make five. BOOT_COPY shares address
    // 0x08180002 with BOOT_SEL, so its 0x7E replaces the 0x01 in that entry and four remain, the
    // key's first.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(BoxPackage::ReadLe32(*stored.options, 4), 4u);
    EXPECT_EQ(entries[0].address, kSafeKey);
    EXPECT_EQ(entries[0].value, 0x33);
    EXPECT_EQ(entries[1].address, kBootSel);
    EXPECT_EQ(entries[1].value, 0x7E);
}

TEST_F(DownloadTest, ProgramAndStartPutTheSameOptionBytes)
{
    struct Case {
        const char* what;
        ShapeData row;
    };
    // No expected byte is listed, because the test compares two routes with each other. In the
    // third row the text says 1 and the index says 2, so a route that trusted the index would
    // differ from one that trusted the text.
    const Case cases[] = {
        {"a choice by index", ChoiceOption("BROWNOUT", kBrownout, "0x01", 1)},
        {"a choice stored as S:2", ChoiceOption("BROWNOUT", kBrownout, "S:2", 0)},
        {"a choice stored as S:1 beside a stale index",
         ChoiceOption("BROWNOUT", kBrownout, "S:1", 2)},
        {"a literal", LiteralOption("WATCHDOG", kWatchdog, "C3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job().MemorySelectOptions = true;
        Job().MemorySelectFlash = Job().MemorySelectEEPROM = false;
        Job().ProgramOptionsData = {c.row};
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartProgram(); }));
        ASSERT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
        uint32_t address = 0;
        ASSERT_TRUE(ParseHexText(c.row.address, address));
        // What StartProgram wrote into the virtual chip is the reference; the download of the same
        // job must then carry this byte in its single option entry.
        const uint8_t programmed = Box().Chip().Read(ChipArea::Options, address, 1).at(0);
        ASSERT_TRUE(Start());
        ASSERT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
        const std::vector<BoxPackage::OptionEntry> entries =
            BoxPackage::OptionEntries(*Box().Job().options);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].value, programmed);
    }
}

TEST_F(DownloadTest, APlainEepromChipAndAFivePointZeroVoltSupply)
{
    // This has to come before any use of Job(): UseLayout makes a new ProgramManager, and settings
    // made on the old one are lost with it.
    UseLayout(CatalogueChipLayout("QZ8N08"));
    // The catalogue keeps the device an earlier job chose; this job names its own.
    m_manager->SelectDevice("QZ8N08");
    Job().ProgramFlashData = FlashRows(kFlashBase, 1);
    Job().ProgramEEPROMData = FlashRows(0x08080000, 16); // all 256 bytes
    Job().ProgramOptionsData = {ChoiceOption("CLOCK_TRIM", 0x08180005, "S:0", 0)};
    ASSERT_TRUE(Start());
    ASSERT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
    const DownloadedJob stored = Box().Job();
    const BoxPackage::InformationRecord info = BoxPackage::DecodeInformation(*stored.information);
    EXPECT_EQ(info.deviceType, "QZ8N08");
    EXPECT_EQ(info.eepromStart, 0x08080000u);
    // "50": tenths digit 0, units 5.
    EXPECT_EQ(info.voltageTenths, 0);
    EXPECT_EQ(info.voltageUnits, 5);
    // 16 rows of 16 bytes are 256 bytes, which split into four blocks of 64.
    EXPECT_EQ(BoxPackage::Segments(*stored.eeprom).size(), 4u);
    // Choice 0 yields 0x80 here, which shows that the entry holds the option's byte and not the
    // number of the choice.
    EXPECT_EQ(BoxPackage::OptionEntries(*stored.options).at(0).value, 0x80);
    // The catalogue outlives the test: give the next one the fixture's chip.
    m_manager->SelectDevice("QZ8N16");
}

TEST_F(DownloadTest, StartIdentifiesTheTargetTwiceBeforeItsFirstPiece)
{
    FullJob();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    // The number of Identify reports in one sequence is measured, not assumed, so the test still
    // holds if a sequence takes more or fewer of them.
    const size_t perSequence = CommandReports(CommandCode::Identify).size();
    // Without this, zero reports would satisfy the comparison below, as 3 * 0 is 0.
    ASSERT_GT(perSequence, 0u);
    ASSERT_TRUE(Start());
    // The box's list of reports runs on across both operations, so the total includes those of the
    // blank check.
    EXPECT_EQ(CommandReports(CommandCode::Identify).size(), 3 * perSequence)
        << "one sequence for the blank check, two for the download";
}

TEST(CatalogueChipLayouts, APlainEepromChipAndOneWithAMebibyteOfFlash)
{
    const VirtualChipLayout plain = CatalogueChipLayout("QZ8N08");
    // A chip with plain EEPROM is told apart by its empty sector list; the QZ8N16 below has four
    // NVR sectors instead.
    EXPECT_TRUE(plain.nvrSectors.empty());
    EXPECT_EQ(plain.eeprom.size, 256u);
    EXPECT_EQ(plain.protectionAddress, 0x08180000u);
    const VirtualChipLayout large = CatalogueChipLayout("MR3210");
    EXPECT_GE(large.flash.size, 1024u * 1024);
    const VirtualChipLayout sectors = CatalogueChipLayout("QZ8N16");
    EXPECT_EQ(sectors.nvrSectors.size(), 4u);
    EXPECT_EQ(sectors.nvrSectors.back().size, 512u);
    // An unknown name has to throw, so a mistyped device cannot quietly give a test some default
    // layout.
    EXPECT_THROW(CatalogueChipLayout("NOSUCH"), std::runtime_error);
}

} // namespace
