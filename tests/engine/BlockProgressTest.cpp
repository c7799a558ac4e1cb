// The real progress the engine reports beside its pulse: blocks done of blocks
// planned, and where a verify found the target's bytes differ.

#include "DownloadRecord.h"
#include "EngineFixture.h"

#include <cctype>

namespace {

constexpr uint32_t kFlash = 0x08000000;
constexpr uint32_t kEeprom = 0x08100000;

// Keeps the block reports and totals that the engine sends, in order of arrival, next to the log
// lines kept by the base class.
class ProgressWindow : public RecordingWindow {
public:
    std::vector<BlockProgress> reports;
    std::vector<OperationTotals> totals;
    size_t logLinesAtTotals = 0;

    void ShowBlockProgress(const BlockProgress& progress) override { reports.push_back(progress); }
    void ShowOperationTotals(const OperationTotals& operation) override
    {
        totals.push_back(operation);
        // Remembers how long the log was when the totals came, so a test can tell whether they
        // arrived before or after the completion's lines.
        logLinesAtTotals = logLines.size();
    }
};

class BlockProgressTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // From here on the manager reports to this window, so log lines have to be read from
        // m_progressWindow and not from the base fixture's m_window.
        m_manager->SetWindow(&m_progressWindow);
    }
    // Starts the operation and takes the first new log line as its end. Reports and totals are
    // cleared first so that they belong to this run alone, while the log keeps growing and is
    // measured against its earlier length. Returns false if no line comes within thirty seconds.
    bool RunOperation(void (ProgramManager::*start)())
    {
        m_progressWindow.reports.clear();
        m_progressWindow.totals.clear();
        const size_t before = m_progressWindow.logLines.size();
        m_logLinesBefore = before;
        (m_manager.get()->*start)();
        return RunEventLoopUntil([&] { return m_progressWindow.logLines.size() > before; },
                                 std::chrono::seconds(30));
    }

    ProgressWindow m_progressWindow;
    size_t m_logLinesBefore = 0;
};

TEST_F(BlockProgressTest, ProgramAndVerifyCountTheBlocksOfEverySelectedArea)
{
    // Flash: eight contiguous rows (two blocks), a gap, one row (one block);
    // EEPROM: one short row (one block).
    std::vector<ShapeData> flash = FlashRows(kFlash, 8);
    // The first eight rows end at offset 0x7F, so a row at 0x400 cannot join them and needs a
    // block of its own.
    const std::vector<ShapeData> apart = FlashRows(kFlash + 0x400, 1);
    flash.insert(flash.end(), apart.begin(), apart.end());
    ShapeData eeprom;
    eeprom.address = FormatAddressText(kEeprom);
    eeprom.bytes = {"01", "02", "03", "04"};
    Job().ProgramFlashData = flash;
    Job().ProgramEEPROMData = std::vector<ShapeData>{eeprom};
    Job().MemorySelectFlash = true;
    Job().MemorySelectEEPROM = true;

    // The order matters: the verify compares the chip with what the program run before it has
    // written.
    for (auto start : {&ProgramManager::StartProgram, &ProgramManager::StartVerify}) {
        SCOPED_TRACE(start == &ProgramManager::StartProgram ? "program" : "verify");
        ASSERT_TRUE(RunOperation(start));
        ASSERT_EQ(1u, m_progressWindow.totals.size());
        const OperationTotals& totals = m_progressWindow.totals.front();
        EXPECT_EQ(4u, totals.progress.blocksPlanned);
        EXPECT_EQ(4u, totals.progress.blocksDone);
        // 128 + 16 + 4 = 148 bytes. The gap between the two Flash segments is not counted.
        EXPECT_EQ(8u * 16 + 16 + 4, totals.progress.bytesDone);
        // The totals come before the completion's lines.
        EXPECT_EQ(m_logLinesBefore, m_progressWindow.logLinesAtTotals);
        // Reports only go forward, and the last says all is done.
        ASSERT_FALSE(m_progressWindow.reports.empty());
        // Compares neighbours strictly, so a repeated report with the same count would fail as
        // well as one that goes back.
        for (size_t i = 1; i < m_progressWindow.reports.size(); ++i)
            EXPECT_GT(m_progressWindow.reports[i].blocksDone,
                      m_progressWindow.reports[i - 1].blocksDone);
        EXPECT_EQ(4u, m_progressWindow.reports.back().blocksDone);
        EXPECT_EQ(4u, m_progressWindow.reports.back().blocksPlanned);
    }
    // RunOperation cleared the totals before the last pass of the loop, so these are the verify's
    // and not the program run's.
    EXPECT_TRUE(m_progressWindow.totals.front().verified);
    EXPECT_FALSE(m_progressWindow.totals.front().firstDifference);
    EXPECT_EQ(0u, m_progressWindow.totals.front().differingBytes);
}

TEST_F(BlockProgressTest, VerifyNamesTheFirstDifferingAddressAndCountsTheBytes)
{
    std::vector<ShapeData> rows = FlashRows(kFlash, 8);
    Job().ProgramFlashData = rows;
    Job().MemorySelectFlash = true;
    ASSERT_TRUE(RunOperation(&ProgramManager::StartProgram));
    // Two bytes changed, and one typed in lower case: its text never equals
    // the target's, so it differs too.
    rows[2].bytes[5] = ByteText::FromByte(0xEE);
    // This is offset 6 * 16 + 15 = 0x6F, and the change above it is at 2 * 16 + 5 = 0x25.
    rows[6].bytes[15] = ByteText::FromByte(0xEE);
    std::string typed = rows[1].bytes[10].str(); // "1A"
    for (char& c : typed)
        c = static_cast<char>(std::tolower(c));
    // The text becomes "1a", the same number as before. It counts as a difference because the
    // comparison is made on the text.
    rows[1].bytes[10] = ByteText(std::string_view(typed));
    // Changes the job but not the chip, which still holds the rows programmed above. The verify
    // has to find exactly these edits.
    Job().ProgramFlashData = rows;

    ASSERT_TRUE(RunOperation(&ProgramManager::StartVerify));

    ASSERT_EQ(1u, m_progressWindow.totals.size());
    const OperationTotals& totals = m_progressWindow.totals.front();
    EXPECT_TRUE(totals.verified);
    ASSERT_TRUE(totals.firstDifference);
    // Row 1, byte 10 is offset 16 + 10 = 0x1A. It was edited last but has the lowest address of
    // the three, so first means first by address.
    EXPECT_EQ(kFlash + 0x1A, *totals.firstDifference);
    EXPECT_EQ(3u, totals.differingBytes);
    EXPECT_EQ("Flash: unequal.\n", m_progressWindow.logLines.back().text);
}

TEST_F(BlockProgressTest, EraseAndBlankCheckCountTheirCommandBlocks)
{
    Job().MemorySelectFlash = true;
    Job().MemorySelectEEPROM = true;
    ASSERT_TRUE(RunOperation(&ProgramManager::StartErase));
    ASSERT_EQ(1u, m_progressWindow.totals.size());
    // Two selected areas give two blocks for an erase, whereas the blank check below plans a
    // single block for the same selection.
    EXPECT_EQ(2u, m_progressWindow.totals.front().progress.blocksPlanned);
    EXPECT_EQ(2u, m_progressWindow.totals.front().progress.blocksDone);
    // Tells a run that compared nothing from a verify that found no difference; the difference
    // fields alone would look the same.
    EXPECT_FALSE(m_progressWindow.totals.front().verified);

    ASSERT_TRUE(RunOperation(&ProgramManager::StartBlankCheck));
    ASSERT_EQ(1u, m_progressWindow.totals.size());
    EXPECT_EQ(1u, m_progressWindow.totals.front().progress.blocksPlanned);
    EXPECT_EQ(1u, m_progressWindow.totals.front().progress.blocksDone);
}

TEST_F(BlockProgressTest, DownloadCountsThePiecesOfTheFlashAndEepromPackages)
{
    Job().ProgramFlashData = FlashRows(kFlash, 40);
    Job().ProgramEEPROMData = FlashRows(kEeprom, 2);
    ASSERT_TRUE(RunOperation(&ProgramManager::StartSequence));
    EXPECT_EQ("Successful to download datas.", m_progressWindow.logLines.back().text);

    // The sizes as the box stored them.
    const DownloadedJob stored = Box().Job();
    // Both packages must be present before their optionals are dereferenced for the sizes below.
    ASSERT_TRUE(stored.flash && stored.eeprom);
    // Division rounded up: a package of exactly kPieceSize bytes is one piece, one byte more makes
    // two, and an empty package makes none.
    const auto pieces = [](size_t bytes) {
        return (bytes + DownloadLayout::kPieceSize - 1) / DownloadLayout::kPieceSize;
    };
    // Rounded for each package separately, because a piece does not carry the end of one and the
    // start of the next. Rounding the sum could come out one piece short. Blocks planned for any
    // other part, such as the information record, would make the comparison fail.
    const size_t planned = pieces(stored.flash->size()) + pieces(stored.eeprom->size());
    ASSERT_EQ(1u, m_progressWindow.totals.size());
    EXPECT_EQ(planned, m_progressWindow.totals.front().progress.blocksPlanned);
    EXPECT_EQ(planned, m_progressWindow.totals.front().progress.blocksDone);
    EXPECT_EQ(stored.flash->size() + stored.eeprom->size(),
              m_progressWindow.totals.front().progress.bytesDone);
    ASSERT_FALSE(m_progressWindow.reports.empty());
    EXPECT_EQ(planned, m_progressWindow.reports.back().blocksDone);
}

} // namespace
