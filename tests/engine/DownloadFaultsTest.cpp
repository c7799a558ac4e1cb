// A download that cannot finish: the box pulled out mid-part, data beyond the
// chip that the user does not confirm, an option the box cannot be told
// about, and the window closing while the Flash travels. The box keeps no
// half part and never receives an information record for a job it lacks.

#include "BoxReport.h"
#include "DeviceCommand.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
constexpr uint32_t kFlashBase = 0x08000000;
constexpr uint32_t kNvrBase = 0x08100000;

// Lists the part numbers in the order in which the box recorded them, repeats included, so one
// comparison checks which parts arrived and in what order.
std::vector<uint16_t> PartsInOrder(const DownloadedJob& job)
{
    std::vector<uint16_t> parts;
    for (const PartArrival& arrival : job.arrivals)
        parts.push_back(arrival.part);
    return parts;
}

// Fixture with a small job that has options, EEPROM and Flash, so a fault can be placed in an
// early or a late part. The tests compare two views: the job that the box has stored and the raw
// reports that reached it.
class DownloadFaultsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FillJob();
    }

    // Assigns the lists and never appends to them, so it can be called again for another case and
    // gives the same job.
    void FillJob()
    {
        ShapeData option;
        option.name = "BOOT_SEL";
        option.address = FormatAddressText(0x08180002);
        option.bytes = {ByteText("0x00")};
        Job().ProgramOptionsData = {option};
        Job().ProgramEEPROMData = FlashRows(kNvrBase, 1);
        Job().ProgramFlashData = FlashRows(kFlashBase, 8);
    }

    bool Start()
    {
        return Run([](ProgramManager& m) { m.StartSequence(); });
    }

    // Download blocks of `part` that reached the box (end markers included).
    size_t BlocksOfPart(uint16_t part) const
    {
        size_t count = 0;
        // For a download command the header's parameter holds the part number, which is what sorts
        // the blocks here.
        for (const HidReport& report : CommandReports(CommandCode::Download))
            if (BoxReport::DecodeHeader(report).parameter == part)
                ++count;
        return count;
    }
};

TEST_F(DownloadFaultsTest, UnpluggedDuringTheFlashPartNoRecordFollowsAndTheMessageNamesThePart)
{
    Box().UnplugOnDownloadPart(DownloadPart::FlashData);
    ASSERT_TRUE(Start());
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(LastLog().text.rfind("Flash: ", 0), 0u) << LastLog().text;
    EXPECT_NE(LastLog().text.find("Failed to Download."), std::string::npos) << LastLog().text;
    const DownloadedJob stored = Box().Job();
    // The two parts sent before the Flash arrived whole. The interrupted Flash part does not
    // appear, so an arrival stands for a finished part and not for a started one.
    EXPECT_EQ(PartsInOrder(stored), (std::vector<uint16_t>{1, 2}));
    EXPECT_FALSE(stored.flash);
    EXPECT_FALSE(stored.information);
    // Goes further than the check on the stored job: the record was not even sent, where an empty
    // field could also mean that it was sent and refused.
    EXPECT_EQ(BlocksOfPart(DownloadPart::Information), 0u);
}

TEST_F(DownloadFaultsTest, ARetryAfterAFaultInAPartDownloadsTheWholeJob)
{
    // Each fault hits one block of a part; the part is closed, so the box
    // drops the half part and the retry, without unplugging, starts clean.
    struct Case {
        const char* what;
        std::function<void(VirtualProgrammerBox&)> fault;
        const char* failure; // in the first attempt's message
    };
    // The trailing 1 limits a fault to a single download block. The first block belongs to the
    // options, which is why the first three failures name that part.
    const Case cases[] = {
        {"the first piece's status goes unanswered",
         [](VirtualProgrammerBox& box) { box.NoAnswerTo(CommandCode::Download, 1); },
         "Options: Failed to Download."},
        {"the first piece's status comes too late",
         [](VirtualProgrammerBox& box) { box.LateAnswerTo(CommandCode::Download, 300ms, 1); },
         "Options: Failed to Download."},
        {"the first piece is refused",
         [](VirtualProgrammerBox& box) {
             box.InjectStatus(CommandCode::Download, BoxProtocol::Status::ChecksumMismatch, 1);
         },
         "Options: Failed to Download. Error Code: 08.\n"},
        {"the box is pulled out in the Flash part and plugged in again",
         [](VirtualProgrammerBox& box) { box.UnplugOnDownloadPart(DownloadPart::FlashData); },
         "Flash: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        FillJob();
        c.fault(Box());
        ASSERT_TRUE(Start());
        EXPECT_EQ(LastLog().level, LevelError);
        // Compares the start of the text alone. For the unplugged box the table gives just the
        // part's name, so the wording after it is left open.
        EXPECT_EQ(LastLog().text.rfind(c.failure, 0), 0u) << LastLog().text;
        EXPECT_FALSE(Box().Job().information);
        // Needed by the last case, where the box was pulled out. The retry then uses the same box
        // and job without a new layout, so anything left of the half part would still be there to
        // disturb it.
        Box().Plug();

        ASSERT_TRUE(Start());
        EXPECT_EQ(LastLog().text, "Successful to download datas.");
        EXPECT_EQ(LastLog().level, LevelSuccess);
        const DownloadedJob stored = Box().Job();
        // The first attempt stored no information record, so finding all four parts shows that the
        // retry sent the job from its beginning.
        EXPECT_TRUE(stored.options && stored.eeprom && stored.flash && stored.information);
    }
}

TEST_F(DownloadFaultsTest, DataBeyondTheChipIsSentOnlyWhenTheUserConfirms)
{
    // 32 KiB of Flash: a second segment at 0x08008000 lies past its end.
    ShapeData beyond = FlashRows(0x08008000, 1)[0];
    std::vector<ShapeData> rows = FlashRows(kFlashBase, 1);
    // The large gap after the first row makes this a separate segment, so the job holds valid data
    // as well as data past the end.
    rows.push_back(beyond);
    struct Case {
        bool answerOk;
        bool flashStored;
        const char* text;
    };
    const Case cases[] = {
        {false, false, "Flash: The package address larger than the chip memory range."},
        {true, true, "Successful to download datas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerOk ? "OK" : "Cancel");
        UseLayout(m_layout);
        Job().ProgramFlashData = rows;
        m_window.answerOk = c.answerOk;
        // The window is shared by both cases, so the first question has to be dropped for the
        // count of one to hold in the second.
        m_window.questions.clear();
        ASSERT_TRUE(Start());
        EXPECT_EQ(LastLog().text, c.text);
        ASSERT_EQ(m_window.questions.size(), 1u);
        EXPECT_EQ(m_window.questions[0],
                  "The package address larger than the chip memory range.\nDo you want to "
                  "continue?");
        const DownloadedJob stored = Box().Job();
        EXPECT_EQ(stored.flash.has_value(), c.flashStored);
        // The information record goes with the Flash: after Cancel neither is stored, after OK
        // both are.
        EXPECT_EQ(stored.information.has_value(), c.flashStored);
        if (!c.answerOk) {
            // A missing package could also result from blocks that were sent and then dropped, so
            // the reports themselves are counted.
            EXPECT_EQ(BlocksOfPart(DownloadPart::FlashData), 0u) << "nothing of the Flash sent";
        }
    }
}

TEST_F(DownloadFaultsTest, AnOptionWithoutAUsableAddressIsNamedAndNothingIsSent)
{
    Job().ProgramOptionsData[0].address = "";
    ASSERT_TRUE(Start());
    EXPECT_EQ(LastLog().text, "Options: Invalid address \"\" of the option BOOT_SEL.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    // The EEPROM and Flash data are valid, yet not one download block goes out. The address is
    // found to be unusable before the first part is sent.
    EXPECT_TRUE(CommandReports(CommandCode::Download).empty());
}

TEST_F(DownloadFaultsTest, ClosingDuringTheFlashStopsBetweenPiecesAndTheBoxKeepsNoHalfPart)
{
    Box().SetReportDelay(1ms);
    // 2048 rows of 16 bytes fill the chip's 32 KiB exactly, so the range question is not asked and
    // the download is long enough to be interrupted.
    Job().ProgramFlashData = FlashRows(kFlashBase, 2048); // 32 KiB: hundreds of pieces
    // Called directly and not through Start, because the test has to act while the download is
    // still going on.
    m_manager->StartSequence();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Two arrivals mean that the parts before the Flash are complete and the Flash comes next. The
    // loop sleeps without running events, so the transfer must advance away from this thread.
    while (Box().Job().arrivals.size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(Box().Job().arrivals.size(), 2u) << "the Flash part never started";
    // Lets some pieces of the Flash through, so that the close falls inside the part and not in
    // front of it.
    std::this_thread::sleep_for(30ms);

    const auto started = std::chrono::steady_clock::now();
    m_manager->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // Taken after Shutdown has returned. If the count is the same 100 ms later, no thread is still
    // writing to the box.
    const uint64_t written = Box().WrittenCount();
    RunEventLoopFor(100ms);
    EXPECT_EQ(Box().WrittenCount(), written) << "nothing is sent after the close";
    const DownloadedJob stored = Box().Job();
    EXPECT_FALSE(stored.flash);
    EXPECT_FALSE(stored.information);
    // Closing also has to bring the box out of program mode, not just stop the pieces.
    EXPECT_FALSE(Box().InProgramMode());
}

} // namespace
