// The user's stop of a running device operation: the engine stops it after the
// current block, leaves program mode, drops what was queued behind it and
// keeps working for the operations that follow.

#include "CatalogueChipLayout.h"
#include "EngineFixture.h"
#include "rows/RowList.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLargeFlash = 1024 * 1024;

class StopOperationTest : public EngineTest {
protected:
    // The catalogue's MR3210 (1 MiB of Flash at 0) in the box, and a job
    // programming all of it with a pattern.
    void SetUp() override
    {
        UseLayout(CatalogueChipLayout("MR3210"));
        ASSERT_EQ(m_layout.flash.size, kLargeFlash);
        m_manager->SelectDevice("MR3210");
        RowListBuilder rows;
        uint8_t bytes[16];
        for (uint32_t address = 0; address < kLargeFlash; address += 16) {
            for (uint32_t i = 0; i < 16; ++i)
                bytes[i] = static_cast<uint8_t>((address + i) * 7 + 1);
            rows.AddRow(address, bytes, sizeof bytes);
        }
        Job().ProgramFlashData = rows.Build();
        Job().MemorySelectFlash = true;
        Job().MemorySelectEEPROM = Job().MemorySelectOptions = false;
    }

    // The catalogue's current device outlives the test: the next ones expect the sample's.
    void TearDown() override
    {
        m_manager->SelectDevice("QZ8N16");
        EngineTest::TearDown();
    }

    size_t CountLines(const std::string& text, LogLevel level, size_t from) const
    {
        size_t count = 0;
        for (size_t i = from; i < m_window.logLines.size(); ++i)
            if (m_window.logLines[i].level == level &&
                m_window.logLines[i].text.find(text) != std::string::npos)
                ++count;
        return count;
    }
};

TEST_F(StopOperationTest, StopsAProgramAfterTheCurrentBlockAndTheNextOperationRuns)
{
    // A box at USB full-speed pace: the whole image would take about a minute.
    Box().SetReportDelay(1ms);
    const size_t from = m_window.logLines.size();
    m_manager->StartProgram();
    m_manager->StartVerify(); // queued behind it, dropped by the stop
    ASSERT_TRUE(m_manager->IsOperationRunning());
    ASSERT_TRUE(
        RunEventLoopUntil([&] { return Box().Chip().Read(ChipArea::Flash, 0, 1)[0] == 1; }, 20s))
        << "the program never started writing";
    EXPECT_TRUE(Box().InProgramMode());

    const auto stopped = std::chrono::steady_clock::now();
    m_manager->StopOperation();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !m_manager->IsOperationRunning(); }, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s)
        << "not the minute of the whole image";

    EXPECT_FALSE(Box().InProgramMode()) << "program mode is left";
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, kLargeFlash - 16, 16),
              std::vector<uint8_t>(16, 0xFF))
        << "stopped part of the way";
    EXPECT_EQ(CountLines(ProgramManager::kStoppingText, LevelWarning, from), 1u);
    EXPECT_EQ(CountLines(ProgramManager::kStoppedText, LevelError, from), 1u);
    EXPECT_EQ(CountLines(std::string("Flash: ") + ProgramManager::kStoppedPartWrittenText,
                         LevelError, from),
              1u)
        << "the area's line says what the chip holds";
    EXPECT_EQ(StatusField(2), ProgramManager::kStoppedText);
    for (size_t i = from; i < m_window.logLines.size(); ++i)
        EXPECT_NE(m_window.logLines[i].level, LevelSuccess) << m_window.logLines[i].text;
    EXPECT_EQ(CountLines("equal", LevelError, from) + CountLines("equal", LevelSuccess, from), 0u)
        << "the verify queued behind the program never ran";

    // The engine was not shut down: a verify afterwards runs in full and
    // tells the truth about the half-written chip.
    Box().SetReportDelay(0ms);
    ASSERT_TRUE(Run([](ProgramManager& manager) { manager.StartVerify(); }));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !m_manager->IsOperationRunning(); }, 30s));
    EXPECT_EQ(LastLog().text, "Flash: unequal.\n");
    EXPECT_EQ(LastLog().level, LevelError);
}

TEST_F(StopOperationTest, TheStoppedAreasLineSaysWhatTheChipAndTheTableHold)
{
    // A verify and a read-back of the whole Flash, stopped on their way.
    struct Case {
        const char* what;
        void (ProgramManager::*start)();
        const char* line;
    };
    const Case cases[] = {
        {"verify", &ProgramManager::StartVerify, ProgramManager::kStoppedVerifyText},
        {"read-back", &ProgramManager::StartReadMemUnit, ProgramManager::kStoppedReadText},
    };
    ASSERT_TRUE(Run([](ProgramManager& manager) { manager.StartConnect(); }));
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    const SharedRows shownBefore = Job().ProgramFlashData;
    Box().SetReportDelay(1ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t from = m_window.logLines.size();
        (m_manager.get()->*c.start)();
        RunEventLoopFor(300ms);
        ASSERT_TRUE(m_manager->IsOperationRunning()) << "finished before the stop";
        m_manager->StopOperation();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !m_manager->IsOperationRunning(); }, 10s));
        EXPECT_EQ(CountLines(std::string("Flash: ") + c.line, LevelError, from), 1u);
        EXPECT_EQ(CountLines(ProgramManager::kStoppedText, LevelError, from), 1u);
    }
    EXPECT_TRUE(Job().ProgramFlashData == shownBefore) << "the stopped read-back took nothing";
}

TEST_F(StopOperationTest, AStopWithNothingRunningDoesNothing)
{
    EXPECT_FALSE(m_manager->IsOperationRunning());
    m_manager->StopOperation();
    EXPECT_TRUE(m_window.logLines.empty());
    // Nor does it reach an operation started afterwards.
    Box().SetReportDelay(0ms);
    Job().ProgramFlashData = [] {
        RowListBuilder rows;
        const uint8_t bytes[4] = {1, 2, 3, 4};
        rows.AddRow(0, bytes, sizeof bytes);
        return rows.Build();
    }();
    ASSERT_TRUE(Run([](ProgramManager& manager) { manager.StartProgram(); }));
    RunEventLoopUntil([&] { return !m_manager->IsOperationRunning(); }, 10s);
    EXPECT_EQ(LastLog().text, "Flash: Successful to program.\n");
    EXPECT_EQ(LastLog().level, LevelSuccess);
}

} // namespace
