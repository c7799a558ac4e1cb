// Automatic mode against the virtual box: boards placed on and taken off the
// socket while the engine watches.

#include "EngineFixture.h"

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t kFlash = 0x08000000;
constexpr uint8_t kEnterProgramMode = 0x3F;
using Phase = AutomaticStatus::Phase;

// Fixture for a job that programs and then verifies eight rows of Flash. The tests start automatic
// mode, change what is on the socket through the box, and run the event loop until the status
// shows the expected phase or counter.
class AutomaticModeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Job().MemorySelectFlash = true;
        Job().Programming = true;
        Job().Verify = true;
        // The bytes count up from 0x30, so offset i holds 0x30 + i and the last of the 128 bytes
        // is 0xAF. ChipHoldsImage depends on this pattern.
        Job().ProgramFlashData = FlashRows(kFlash, kImageRows, 0x30);
    }
    // Returns a reference, so a wait condition reads the manager's current status on every call
    // and not a copy taken before the wait.
    const AutomaticStatus& Status() const { return m_manager->Automatic(); }
    // False means twenty seconds passed before the condition held, so the result has to be checked
    // before anything that relies on it.
    bool WaitUntil(const std::function<bool()>& done)
    {
        return RunEventLoopUntil(done, std::chrono::seconds(20));
    }
    bool ChipHoldsImage() const
    {
        const std::vector<uint8_t> flash =
            m_bench.box->Chip().Read(ChipArea::Flash, kFlash, kImageRows * 16);
        for (size_t i = 0; i < flash.size(); ++i)
            if (flash[i] != static_cast<uint8_t>(0x30 + i))
                return false;
        return true;
    }
    // Matches the complete text of a line; a line that merely contains the text does not count.
    bool Logged(const std::string& text) const
    {
        for (const RecordingWindow::LogLine& line : m_window.logLines)
            if (line.text == text)
                return true;
        return false;
    }

    static constexpr size_t kImageRows = 8;
};

TEST_F(AutomaticModeTest, EachBoardPlacedIsProgrammedOnce)
{
    ASSERT_TRUE(m_manager->StartAutomatic());
    ASSERT_TRUE(WaitUntil([&] { return Status().passed == 1; }));
    EXPECT_EQ(Phase::WaitingForRemoval, Status().phase);
    EXPECT_TRUE(ChipHoldsImage());

    // Left in place, the board is looked at but never entered again.
    const size_t entries = CommandReports(kEnterProgramMode).size();
    // The pause leaves the engine time for further looks at the same board. A second entry into
    // program mode would raise the report count, and a second run would raise the pass counter.
    RunEventLoopFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(entries, CommandReports(kEnterProgramMode).size());
    EXPECT_EQ(1u, Status().passed);

    Box().RemoveTarget();
    ASSERT_TRUE(WaitUntil([&] { return Status().phase == Phase::WaitingForTarget; }));
    EXPECT_TRUE(Logged(ProgramManager::kTargetRemovedText));
    Box().PlaceTarget();
    // Proves that the image found after the second pass was written to this board and is not left
    // over from the first one.
    EXPECT_FALSE(ChipHoldsImage()); // a fresh board
    ASSERT_TRUE(WaitUntil([&] { return Status().passed == 2; }));
    EXPECT_TRUE(ChipHoldsImage());
    EXPECT_EQ(0u, Status().failed);
    // Comparing optionals also fails when no result has been set, so this checks both that there
    // is a last result and that it is a pass.
    EXPECT_EQ(std::optional<bool>(true), Status().lastPassed);

    // The board is already finished, so Off is expected as soon as the call returns. With a board
    // in progress the phase stays at Programming for a while.
    m_manager->StopAutomatic();
    EXPECT_EQ(Phase::Off, Status().phase);
    EXPECT_TRUE(Logged(ProgramManager::kAutomaticEndedText));
}

TEST_F(AutomaticModeTest, AnEmptySocketAtTheStartIsNoRemoval)
{
    // The board goes before the start, so the engine has never seen one. The removal text belongs
    // to a board that was found first.
    Box().RemoveTarget();
    ASSERT_TRUE(m_manager->StartAutomatic());
    RunEventLoopFor(std::chrono::milliseconds(1000));
    EXPECT_EQ(Phase::WaitingForTarget, Status().phase);
    EXPECT_FALSE(Logged(ProgramManager::kTargetRemovedText));
    Box().PlaceTarget();
    ASSERT_TRUE(WaitUntil([&] { return Status().passed == 1; }));
    m_manager->StopAutomatic();
}

TEST_F(AutomaticModeTest, BoardRemovedWhileProgrammedFailsAndTheNextPasses)
{
    // Slow enough that the board can be taken off between blocks.
    Box().SetReportDelay(std::chrono::milliseconds(2));
    // 64 rows are 1024 bytes against the fixture's 128, which widens the time in which the removal
    // can hit a board being programmed.
    Job().ProgramFlashData = FlashRows(kFlash, 64);
    std::atomic<bool> removed{false};
    // The test thread is busy running the event loop, so a second thread plays the hand that takes
    // the board off. Its own time limit makes sure that the join below returns even if program
    // mode is never entered.
    std::thread hand([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_bench.box->InProgramMode() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_bench.box->RemoveTarget();
        removed = true;
    });
    ASSERT_TRUE(m_manager->StartAutomatic());
    // The result is kept and asserted after the join, because a failed ASSERT leaves the function
    // at once and destroying a std::thread that is still joinable ends the process.
    const bool done = WaitUntil([&] { return Status().failed == 1; });
    hand.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(removed);
    EXPECT_EQ(0u, Status().passed);
    EXPECT_EQ(std::optional<bool>(false), Status().lastPassed);
    EXPECT_TRUE(Logged(ProgramManager::kBoardFailedText));
    EXPECT_FALSE(Logged(ProgramManager::kBoardPassedText));

    // With the socket empty the engine goes back to waiting by itself, without a new start. The
    // failure stays on its counter while the next board adds a pass.
    ASSERT_TRUE(WaitUntil([&] { return Status().phase == Phase::WaitingForTarget; }));
    Box().PlaceTarget();
    ASSERT_TRUE(WaitUntil([&] { return Status().passed == 1; }));
    EXPECT_EQ(1u, Status().failed);
}

// Taken off between the look that found it and its first operation, a board
// is a failure on the counters and in the records: a failed connection.
TEST_F(AutomaticModeTest, BoardGoneBeforeItsFirstOperationIsRecordedAsAFailedConnection)
{
    struct Recorder : IOperationRecorder {
        std::vector<CompletedOperation> done;
        void OnOperationCompleted(const CompletedOperation& operation) override
        {
            // Stores a copy, so the operation can still be examined after automatic mode has
            // stopped.
            done.push_back(operation);
        }
    } recorder;
    // Takes the board off as its request is posted.
    struct SnatchingWindow : RecordingWindow {
        VirtualProgrammerBox* box = nullptr;
        void ShowAutomatic(const AutomaticStatus& status) override
        {
            // The status change to Programming is the trigger, which places the removal after the
            // look that found the board and before its first operation. Testing TargetPlaced keeps
            // later status updates from removing it again.
            if (status.phase == Phase::Programming && box && box->TargetPlaced())
                box->RemoveTarget();
        }
    } window;
    window.box = &Box();
    m_manager->SetWindow(&window);
    m_manager->SetOperationRecorder(&recorder);
    ASSERT_TRUE(m_manager->StartAutomatic());
    const bool failed = WaitUntil([&] { return Status().failed == 1; });
    // The window and the recorder are locals of this test, so the mode is stopped and the manager
    // is pointed away from them before the next ASSERT can end the function.
    m_manager->StopAutomatic();
    m_manager->SetWindow(&m_window);
    m_manager->SetOperationRecorder(nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(0u, Status().passed);
    // One record for the whole board: neither the programming nor the verify that would have
    // followed the connection adds its own.
    ASSERT_EQ(1u, recorder.done.size());
    EXPECT_EQ("connect", recorder.done[0].operation);
    EXPECT_FALSE(recorder.done[0].ok);
    EXPECT_EQ("The target disconnected.", recorder.done[0].message);
    EXPECT_EQ("VB0001", recorder.done[0].boxSerial);
}

TEST_F(AutomaticModeTest, StopEndsAfterTheBoardInProgress)
{
    // Slower reports keep the board in progress long enough for the wait to see Programming and
    // for the stop to arrive in the middle of it.
    Box().SetReportDelay(std::chrono::milliseconds(2));
    ASSERT_TRUE(m_manager->StartAutomatic());
    ASSERT_TRUE(WaitUntil([&] { return Status().phase == Phase::Programming; }));
    m_manager->StopAutomatic();
    // The stop is just a request at this point. The pass counted below and the complete image show
    // that the board was not cut short.
    EXPECT_EQ(Phase::Programming, Status().phase);
    ASSERT_TRUE(WaitUntil([&] { return Status().phase == Phase::Off; }));
    EXPECT_EQ(1u, Status().passed);
    EXPECT_TRUE(ChipHoldsImage());
    EXPECT_TRUE(Logged(ProgramManager::kAutomaticEndingText));
}

TEST_F(AutomaticModeTest, JobWithNoOperationIsRefused)
{
    // Flash is still selected by SetUp, so this shows that a selected area without an operation on
    // it is not enough to start.
    Job().Programming = false;
    Job().Verify = false;
    EXPECT_FALSE(m_manager->StartAutomatic());
    EXPECT_EQ(Phase::Off, Status().phase);
    EXPECT_TRUE(Logged(ProgramManager::kAutomaticNoStepText));
}

} // namespace
