// The link's life against the virtual box: unplugging, a box that cannot be
// opened, answers that never come or come late, enumerations and opens, the
// recorded traffic and the box's pace.

#include "VirtualBoxFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The helpers send one command block each through the fixture's link and query no status
// afterwards. An empty result means that the exchange itself failed; a command the box merely
// refuses still yields an answer.
class LinkLifeTest : public VirtualBoxTest {
protected:
    std::optional<Bytes> Identify() { return Read(CommandCode::Identify, 0, 1, 8); }
    std::optional<Bytes> Version() { return Read(CommandCode::ProgrammerVersion, 1, 0, 8); }

    // Identify is asked for 8 bytes, so a shorter identifier from the layout is padded with zeros
    // to compare equal to the whole answer.
    Bytes Identifier() const
    {
        Bytes identifier(m_layout.identifier.begin(), m_layout.identifier.end());
        identifier.resize(8, 0);
        return identifier;
    }
};

TEST_F(LinkLifeTest, BlockAgainstAnUnpluggedBoxFailsAndWorksAfterReplugging)
{
    // Nothing has used the link yet, so the block below also has to find and open the box. That is
    // why the failure shows up as an open failure and not as a failed transfer.
    Box().Unplug();
    EXPECT_FALSE(Identify());
    EXPECT_EQ(m_link.LastOpenFailure(), UsbMassStorage::OpenFailure::NoBox);
    Box().Plug();
    EXPECT_EQ(Identify(), Identifier());
}

TEST_F(LinkLifeTest, UnpluggedBetweenBlocksOfAnOpenLink)
{
    // The first block leaves the handle open. Without it the unplugging would be met while
    // opening, which is a different path from a transfer on a dead handle.
    ASSERT_EQ(Identify(), Identifier());
    ASSERT_TRUE(m_link.IsOpen());
    Box().Unplug();
    EXPECT_FALSE(Version()) << "the handle of the removed box is dead";
    EXPECT_FALSE(m_link.IsOpen()) << "a failed transfer drops the link";
    Box().Plug();
    EXPECT_TRUE(Version()) << "the next block enumerates again and finds it";
}

// Two kinds of state are told apart: program mode belongs to the powered box and is lost with the
// plug, while the bytes written to the EEPROM belong to the chip and must still be there
// afterwards.
TEST_F(LinkLifeTest, UnpluggedDuringABlockLosesProgramModeButNotTheChip)
{
    EnterProgramMode();
    ASSERT_TRUE(Box().InProgramMode());
    const uint32_t address = m_layout.eeprom.address;
    ASSERT_TRUE(Write(CommandCode::WriteBlock, MemoryArea::Eeprom, address, {0x12, 0x34}));

    // Armed only after the write, so that the report which pulls the plug is the command report of
    // the read below.
    Box().UnplugOnReport(1);
    EXPECT_FALSE(Read(CommandCode::ReadBlock, MemoryArea::Eeprom, address, 2));
    EXPECT_FALSE(Box().IsPlugged());

    Box().Plug();
    EXPECT_FALSE(Box().InProgramMode()) << "pulling the box out powers it down";
    // The read succeeds as an exchange although the box refuses the command. The refusal is
    // visible only in the status that follows, so a caller that skips the status would take the
    // answer for chip data.
    ASSERT_TRUE(Read(CommandCode::ReadBlock, MemoryArea::Eeprom, address, 2));
    EXPECT_EQ(Status(), 3) << "memory commands need program mode again";
    EnterProgramMode();
    EXPECT_EQ(Read(CommandCode::ReadBlock, MemoryArea::Eeprom, address, 2), (Bytes{0x12, 0x34}));
}

TEST_F(LinkLifeTest, BoxWithoutPermissionIsSeenButRefused)
{
    Box().SetRefusesOpen(true);
    EXPECT_FALSE(Identify());
    EXPECT_EQ(m_link.LastOpenFailure(), UsbMassStorage::OpenFailure::Refused);
    // Exactly one refused attempt: the link doesn't try again within the same block, and nothing
    // is written to a box it couldn't open.
    EXPECT_EQ(Box().RefusedOpenCount(), 1u);
    EXPECT_EQ(Box().OpenCount(), 0u);
    EXPECT_TRUE(Box().WrittenReports().empty());

    Box().SetRefusesOpen(false);
    EXPECT_EQ(Identify(), Identifier());
    // A successful open clears the earlier failure, so the value describes the latest attempt and
    // not the worst one so far.
    EXPECT_EQ(m_link.LastOpenFailure(), UsbMassStorage::OpenFailure::None);
}

// Five blocks share one handle. Closing the link makes the next block enumerate and open again,
// which takes both counters from 1 to 2.
TEST_F(LinkLifeTest, OneEnumerationAndOneOpenPerHeldLink)
{
    for (int block = 0; block < 5; ++block)
        ASSERT_TRUE(Version());
    EXPECT_EQ(m_bench.bus->EnumerationCount(), 1u);
    EXPECT_EQ(Box().OpenCount(), 1u);

    m_link.Close(); // the operation ended
    ASSERT_TRUE(Version());
    EXPECT_EQ(m_bench.bus->EnumerationCount(), 2u);
    EXPECT_EQ(Box().OpenCount(), 2u);
    // The other devices on the bus must be ruled out from the enumeration alone, without a handle
    // ever being opened on them.
    for (const auto& decoy : m_bench.decoys)
        EXPECT_EQ(decoy->OpenCount(), 0u);
}

// Each case runs twice over the same command. The first read gives up after the host's time limit
// and leaves the link out of step; the second has to wait until the bound has passed since then
// before it may trust the next answer. The 5 ms taken off both limits allow for timer rounding.
TEST_F(LinkLifeTest, AnswerThatNeverComesIsWaitedForUpToTheBound)
{
    constexpr auto kBound = 300ms; // a quick box, to keep the test short
    m_link.SetLongestAnswer(kBound);
    struct Case {
        const char* what;
        std::function<void(VirtualProgrammerBox&)> arrange;
        uint8_t command; // a block answered with 8 bytes
        uint16_t parameter;
        uint32_t address;
    };
    const Case cases[] = {
        {"no answer to a command",
         [](VirtualProgrammerBox& box) { box.NoAnswerTo(CommandCode::ProgrammerVersion, 1); },
         CommandCode::ProgrammerVersion, 1, 0},
        {"no answer to the next report", [](VirtualProgrammerBox& box) { box.NoAnswerToReport(1); },
         CommandCode::ProgrammerVersion, 1, 0},
        {"the first identification fails",
         [](VirtualProgrammerBox& box) { box.FailFirstIdentification(); }, CommandCode::Identify, 0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the link up and in step before the fault is armed. Otherwise a status query that
        // confirms the link could go out first and use up a fault meant for the next report.
        ASSERT_TRUE(Version());
        c.arrange(Box());
        const auto started = Clock::now();
        EXPECT_FALSE(Read(c.command, c.parameter, c.address, 8));
        const auto gaveUp = Clock::now();
        EXPECT_GE(gaveUp - started, 95ms) << "the host waited out its time limit";
        EXPECT_TRUE(m_link.IsOutOfStep());
        EXPECT_TRUE(m_link.IsOpen()) << "only an open handle receives a late answer";
        EXPECT_TRUE(Read(c.command, c.parameter, c.address, 8)) << "the fault was once only";
        // Measured from the moment the first read gave up. With the bound at 300 ms the second
        // read must take at least 295 ms, although its own answer comes at once.
        EXPECT_GE(Clock::now() - gaveUp, kBound - 5ms) << "the answer was waited for";
        EXPECT_FALSE(m_link.IsOutOfStep());
    }
}

// The host gives up on the identifier, then asks for the version. If the late identifier were
// still queued, it would be read as the version. For an answer 150 ms late, the host gives up at
// about 100 ms, and the next exchange waits out the remaining 50 ms or so, drops the late report,
// confirms the link with a status query and only then asks for the version.
TEST_F(LinkLifeTest, LateAnswerIsNeverTakenForANewerOne)
{
    // At the link's own bound: from just past the host's 100 ms to the
    // longest a box takes.
    const Bytes expected(BoxCommandProcessor::kDefaultVersion.begin(),
                         BoxCommandProcessor::kDefaultVersion.end());
    struct Case {
        std::chrono::milliseconds late;
        std::chrono::milliseconds pause; // before the next exchange
    };
    const Case cases[] = {
        {150ms, 0ms},
        {250ms, 0ms},
        {1000ms, 0ms},
        {1950ms, 0ms},
        // The late answer is in before the next exchange goes out.
        {150ms, 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("late by " + std::to_string(c.late.count()) + " ms, next after " +
                     std::to_string(c.pause.count()) + " ms");
        // Taken anew for each case, because the box's record grows through the whole loop and only
        // the difference counts.
        const size_t answers = Box().InputReports().size();
        Box().LateAnswerTo(CommandCode::Identify, c.late, 1);
        const auto started = Clock::now();
        EXPECT_FALSE(Identify());
        // With a pause of 300 ms the next exchange starts about 400 ms after the first, long after
        // the answer that was 150 ms late. This covers a stale report that is already waiting,
        // where the other rows cover one still on its way.
        std::this_thread::sleep_for(c.pause);
        const auto version = Version();
        ASSERT_TRUE(version);
        EXPECT_EQ(*version, expected) << "not the identifier that came late";
        EXPECT_GE(Clock::now() - started, c.late) << "the late answer was waited for";
        EXPECT_EQ(Box().InputReports().size(), answers + 3)
            << "the late one, the status that confirmed the link, the version";
        // One report too many in the queue would shift the exchanges that follow by one, so a
        // single right answer isn't proof enough.
        const auto next = Version();
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, expected) << "the exchanges after it stay in step";
    }
}

TEST_F(LinkLifeTest, ALinkInStepSendsNothingButTheBlock)
{
    ASSERT_TRUE(Version());
    // A read is one output report, so one more written report means that the block went out alone.
    const size_t written = Box().WrittenReports().size();
    ASSERT_TRUE(Version());
    EXPECT_EQ(Box().WrittenReports().size(), written + 1) << "no status query to confirm it";

    // Out of step and back: the confirmation is paid once.
    Box().LateAnswerTo(CommandCode::ProgrammerVersion, 150ms, 1);
    EXPECT_FALSE(Version());
    // Counted after the failed read, whose own report is thus left out. The three that follow are
    // one status query to confirm the link and the two version commands; a fourth would mean that
    // the confirmation was repeated.
    const size_t afterFault = Box().WrittenReports().size();
    ASSERT_TRUE(Version());
    ASSERT_TRUE(Version());
    EXPECT_EQ(Box().WrittenReports().size(), afterFault + 3);
}

TEST_F(LinkLifeTest, AnAnswerOwedWhenTheOperationEndedIsTakenByTheNextOne)
{
    // The engine closes the link when an operation ends; the answer it gave
    // up on is still owed to the next operation's first block.
    Box().LateAnswerTo(CommandCode::Identify, 250ms, 1);
    const auto started = Clock::now();
    EXPECT_FALSE(Identify());
    // Closing drops the handle but not the knowledge that an answer is owed. If it were forgotten
    // here, the next block could reopen the box and take the identifier for its version.
    m_link.Close();
    EXPECT_TRUE(m_link.IsOutOfStep());
    const auto version = Version();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, Bytes(BoxCommandProcessor::kDefaultVersion.begin(),
                              BoxCommandProcessor::kDefaultVersion.end()));
    EXPECT_GE(Clock::now() - started, 250ms);
    EXPECT_FALSE(m_link.IsOutOfStep());
}

// The debt is tied to the box that was asked. After the bench is replaced, the new box never
// received the unanswered command, so waiting for it would only delay the first block.
TEST_F(LinkLifeTest, ABoxOnAnotherBusOwesNothing)
{
    Box().NoAnswerTo(CommandCode::Identify, 1);
    EXPECT_FALSE(Identify());
    m_bench = MakeVirtualBench(m_layout);
    InstallHidBackend(m_bench.bus);
    // The link still holds a handle from the old bus. Closing it forces the next block to
    // enumerate, and that enumeration meets the new backend.
    m_link.Close();
    const auto started = Clock::now();
    EXPECT_EQ(Identify(), Identifier());
    EXPECT_LT(Clock::now() - started, DeviceLink::kLongestAnswer / 2) << "no wait for the old box";
}

TEST_F(LinkLifeTest, ALostDataReportCostsOneBlockNeverAMisreadAnswer)
{
    // The command report of a write arrives, its data report is lost: the
    // box waits for the data and takes the next command report for it.
    constexpr auto kBound = 300ms;
    m_link.SetLongestAnswer(kBound);
    EnterProgramMode();
    // A write is a command report followed by a data report, so the second one is the data.
    Box().StallWrite(2);
    EXPECT_FALSE(
        Write(CommandCode::WriteBlock, MemoryArea::Eeprom, m_layout.eeprom.address, {0x12, 0x34}));
    EXPECT_TRUE(m_link.IsOutOfStep());
    // The link waits out the bound and sends its status query, but the box checks that report as
    // the missing data, finds the wrong header and gives no answer. The block fails instead of
    // returning something misread. This also ends the box's wait for data, so the next query is
    // taken as a command again.
    EXPECT_FALSE(Version()) << "the status query that confirms the link was swallowed";
    EXPECT_EQ(Box().LastLayoutFault(), BoxReport::LayoutFault::DataReport);
    const auto version = Version();
    ASSERT_TRUE(version) << "in step again once the bound has passed";
    EXPECT_EQ(*version, Bytes(BoxCommandProcessor::kDefaultVersion.begin(),
                              BoxCommandProcessor::kDefaultVersion.end()));
    EXPECT_FALSE(m_link.IsOutOfStep());
}

// A write gets no input report of its own, so it returns true even when the box is told to stay
// silent about it. The silence is noticed by the status query that comes next, which is why a
// write counts as done only once its status has been read.
TEST_F(LinkLifeTest, WriteFaultsFallOnTheStatusQueryAfterTheWrite)
{
    m_link.SetLongestAnswer(300ms); // the unanswered status is waited for
    EnterProgramMode();
    const uint32_t address = m_layout.eeprom.address;
    Box().NoAnswerTo(CommandCode::WriteBlock, 1);
    ASSERT_TRUE(Write(CommandCode::WriteBlock, MemoryArea::Eeprom, address, {0x12}));
    EXPECT_FALSE(Status()) << "the write's reply, its status, never comes";
    EXPECT_EQ(Status(), 0) << "once only";
}

TEST_F(LinkLifeTest, UnplugOnACommand)
{
    Box().UnplugOn(CommandCode::ProgrammerVersion);
    // Also leaves the link open, so the version command below is what meets the unplugging, not an
    // open.
    EXPECT_TRUE(Identify()) << "other commands are carried out";
    EXPECT_FALSE(Version());
    EXPECT_FALSE(Box().IsPlugged());
    Box().Plug();
    EXPECT_TRUE(Version()) << "once only";
}

TEST_F(LinkLifeTest, StatusEighteenAfterIdentificationOnce)
{
    // The full identification is accepted with 18; the short one that the
    // host then sends reports success.
    Box().InjectStatus(CommandCode::Identify, StatusCode::Acceptable, 1);
    // The injected 18 doesn't touch the answer: the identifier arrives whole, and only the status
    // afterwards carries the code. The injection covers one command, so the short identification
    // below ends with 0.
    EXPECT_EQ(Identify(), Identifier());
    EXPECT_EQ(Status(), StatusCode::Acceptable);
    EXPECT_EQ(Read(CommandCode::Identify, 0, 0, 2),
              (Bytes{uint8_t(m_layout.identifier[0]), uint8_t(m_layout.identifier[1])}));
    EXPECT_EQ(Status(), 0);
}

// The order expected is the version command and its answer, the end marker's command and data
// reports with no answer between them, then the status query and its answer: six reports, four out
// and two in.
TEST_F(LinkLifeTest, EveryReportIsRecordedInBothDirections)
{
    using Direction = RecordedReport::Direction;
    ASSERT_TRUE(Version());
    ASSERT_TRUE(m_link.WriteEndMarker(CommandCode::WriteBlock));
    ASSERT_EQ(Status(), 0);

    const std::vector<RecordedReport> traffic = Box().Traffic();
    const std::vector<Direction> expected = {Direction::Output, Direction::Input,
                                             Direction::Output, Direction::Output,
                                             Direction::Output, Direction::Input};
    ASSERT_EQ(traffic.size(), expected.size());
    for (size_t i = 0; i < traffic.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(traffic[i].direction, expected[i]);
        EXPECT_EQ(traffic[i].bytes.size(), UsbMassStorage::kReportLength);
    }
    EXPECT_EQ(traffic[1].bytes, Box().InputReports()[0]);
    EXPECT_EQ(traffic[0].bytes, Box().WrittenReports()[0]);
}

TEST_F(LinkLifeTest, TheRecordKeepsTheLastReportsAndCountsThemAll)
{
    using Direction = RecordedReport::Direction;
    ASSERT_TRUE(Version()); // the oldest pair, pushed out below
    // Copied before the limit is set, since the reports compared against below leave the record
    // afterwards.
    const std::vector<RecordedReport> first = Box().Traffic();
    Box().SetRecordLimit(3);
    ASSERT_TRUE(m_link.WriteEndMarker(CommandCode::WriteBlock));
    ASSERT_EQ(Status(), 0);

    const std::vector<RecordedReport> traffic = Box().Traffic();
    // Six reports pass in all, and the last three stay: the marker's data report, the status query
    // and its answer. The list of written reports is cut as well and holds 2, while the counters
    // still give 4 written and 2 received.
    const std::vector<Direction> expected = {Direction::Output, Direction::Output,
                                             Direction::Input};
    ASSERT_EQ(traffic.size(), expected.size());
    for (size_t i = 0; i < traffic.size(); ++i)
        EXPECT_EQ(traffic[i].direction, expected[i]) << i;
    EXPECT_NE(traffic[0].bytes, first[0].bytes) << "the oldest reports went first";
    EXPECT_EQ(Box().WrittenCount(), 4u) << "the counts include what left the record";
    EXPECT_EQ(Box().InputCount(), 2u);
    EXPECT_EQ(Box().WrittenReports().size(), 2u);
}

TEST_F(LinkLifeTest, PerReportDelaySetsThePace)
{
    constexpr auto kPerReport = 5ms;
    constexpr int kBlocks = 10;
    Box().SetReportDelay(kPerReport);
    const auto started = Clock::now();
    for (int block = 0; block < kBlocks; ++block)
        ASSERT_TRUE(Version());
    const auto took = Clock::now() - started;
    // A command report and its answer take a frame each; the first report
    // waits only for the frame under way to end.
    EXPECT_GE(took, (kBlocks * 2 - 1) * kPerReport);
    EXPECT_LT(took, 10s);
}

// The flags drive both sides. The worker sets sawFailure on a failed block and recovered on the
// first good block after it, then stops. Its 20 s deadline and hostEnded keep the test from
// spinning forever if either never happens.
TEST_F(LinkLifeTest, HostOnAWorkerThreadWhileTheTestWatchesAndUnplugs)
{
    // The engine talks to the box from its worker thread while tests look at
    // the box and pull it out from theirs.
    std::atomic<int> blocks{0};
    std::atomic<bool> sawFailure{false};
    std::atomic<bool> recovered{false};
    std::atomic<bool> hostEnded{false};
    std::thread host([&] {
        // The worker has its own link, so the fixture's link isn't shared between threads; the box
        // is what both sides touch.
        DeviceLink link;
        const auto deadline = Clock::now() + 20s;
        uint8_t answer[8] = {};
        DeviceCommand version{CommandCode::ProgrammerVersion, 1, 0, 8, answer};
        while (!recovered && Clock::now() < deadline) {
            const bool ok = link.ReadCommand(version);
            ++blocks;
            if (!ok)
                sawFailure = true;
            else if (sawFailure)
                recovered = true;
        }
        link.Close();
        hostEnded = true;
    });
    // Twenty blocks make sure that the link is up and traffic is recorded before the box is
    // pulled.
    while (blocks < 20 && !hostEnded)
        std::this_thread::yield();
    // Only EXPECT is used until the join. An ASSERT would return from the test and destroy a
    // thread that is still joinable, which terminates the program.
    const size_t seen = Box().Traffic().size();
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(Box().Chip().Layout().identifier, m_layout.identifier);
    Box().Unplug();
    // The box stays out until the worker has noticed. Plugged in again at once, it could be back
    // between two blocks without a failure being seen, and the worker would run to its deadline.
    while (!sawFailure && !hostEnded)
        std::this_thread::yield();
    Box().Plug();
    host.join();
    EXPECT_TRUE(recovered) << "the worker found the box again";
}

} // namespace
