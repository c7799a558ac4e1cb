// The connection sequence against the virtual box.

#include "DeviceCommand.h"
#include "EngineFixture.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST_F(EngineTest, ConnectIdentifiesTheTargetAndShowsItsDevice)
{
    // The count is taken as a base, so that only enumerations made by this connect enter the
    // comparison below.
    const size_t enumerations = m_bench.bus->EnumerationCount();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));

    EXPECT_EQ(LastLog().text, "Successful to connect target.");
    EXPECT_EQ(LastLog().level, LevelSuccess);
    EXPECT_EQ(StatusField(2), "Successful to connect target.");
    EXPECT_EQ(StatusField(0), "Connected.");
    EXPECT_NE(StatusField(1), "Device: Unknow") << "the sample catalogue lists the box's chip";
    // Searching backwards from position 0 can match at position 0 and nowhere else, which makes
    // this a test of the prefix. Together with the check above it asks for some known device
    // without fixing its name.
    EXPECT_EQ(StatusField(1).rfind("Device: ", 0), 0u);
    EXPECT_EQ(m_manager->TargetId(), m_layout.identifier);
    EXPECT_EQ(m_bench.bus->EnumerationCount() - enumerations, 1u);
    EXPECT_EQ(m_window.hideProgressCalls > 0, true);

    const auto identify = CommandReports(CommandCode::Identify);
    // Asserted before the indexing below, which would be out of range without a report.
    ASSERT_EQ(identify.size(), 1u);
    EXPECT_EQ(identify[0][7], 1) << "full identification: address 1";
    EXPECT_EQ(identify[0][2], 8) << "eight answer bytes";
}

TEST_F(EngineTest, ConnectWarnsWhenTheJobIsForAnotherDevice)
{
    // The box holds a QZ8N16.
    struct Case {
        const char* what;
        std::string jobDevice;
        std::string warning; // empty: none
    };
    const Case cases[] = {
        {"no device chosen: the operations follow the target", "", ""},
        {"the target's device", "QZ8N16", ""},
        {"another name the target's description covers", "QZ8N16-TS20", ""},
        {"another device", "MR3210",
         "The job is for MR3210 but the target is QZ8N16: choose the target's device or connect "
         "the right chip."},
    };
    // The chip stays the same for all cases and just the job's device name changes, so any
    // difference in the warnings comes from that name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job().MemoryDeviceName = c.jobDevice;
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
        std::vector<std::string> warnings;
        // Collects every warning instead of looking for the expected one, so an unexpected or
        // repeated warning fails the comparison too.
        for (const RecordingWindow::LogLine& line : CompletionLines())
            if (line.level == LevelWarning)
                warnings.push_back(line.text);
        // An empty text in the table stands for an empty list, not for a list with one empty line.
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.warning});
        // A job for another device does not prevent the connection: success is still the first
        // line, and the warning comes in addition to it.
        EXPECT_EQ(CompletionLines().front().text, "Successful to connect target.");
        EXPECT_EQ(StatusField(0), "Connected.");
    }
}

TEST_F(EngineTest, ConnectFailures)
{
    struct Case {
        const char* what;
        std::function<void(VirtualProgrammerBox&)> fault;
        std::string message;
    };
    const Case cases[] = {
        {"no box on the bus: the second line says what to check",
         [](VirtualProgrammerBox& box) { box.Unplug(); },
         "Failed to Connect USB.\nNo programmer was found on USB: check the cable, and that the "
         "box is listed with the USB identifier 0483:E75E (lsusb)."},
        {"identification refused with a status code",
         [](VirtualProgrammerBox& box) { box.InjectStatus(CommandCode::Identify, 12); },
         "Failed to Connect. Error Code: 12.\n"},
        {"no answer to either identification",
         [](VirtualProgrammerBox& box) { box.NoAnswerTo(CommandCode::Identify); },
         "Failed to Connect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case unplugs the box and the next one needs a box that answers, so the layout
        // is set up again for each case. The fault has to come after it.
        UseLayout(m_layout);
        c.fault(Box());
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, LevelError);
        // A failed connect leaves the label with nothing behind it, unlike a chip that answers but
        // is not listed, which shows as "Device: Unknow".
        EXPECT_EQ(StatusField(1), "Device: ");
        EXPECT_EQ(StatusField(0), "Disconnected.");
    }
}

TEST_F(EngineTest, ABoxWithoutAccessIsNamedWithTheUdevRule)
{
    Box().SetRefusesOpen(true);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
    const std::string& text = LastLog().text;
    // The first line is the same as for a box that is not on the bus. The rest of the text tells
    // the two apart, here by naming the rule file.
    EXPECT_EQ(text.rfind("Failed to Connect USB.\n", 0), 0u) << text;
    EXPECT_NE(text.find("70-velkprog.rules"), std::string::npos) << text;
}

TEST_F(EngineTest, FirstIdentificationUnansweredIsRetriedAfterTwoSeconds)
{
    Box().FailFirstIdentification();
    const auto started = Clock::now();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
    // A lower bound with 100 ms of slack, so that small timer differences do not fail the test.
    EXPECT_GE(Clock::now() - started, 1900ms);
    EXPECT_EQ(LastLog().text, "Successful to connect target.");
    EXPECT_EQ(CommandReports(CommandCode::Identify).size(), 2u);
}

TEST_F(EngineTest, StatusEighteenAsksForTheShortIdentification)
{
    // The last argument limits the status to one identification, so the second request gets a
    // normal answer.
    Box().InjectStatus(CommandCode::Identify, StatusCode::Acceptable, 1);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
    EXPECT_EQ(LastLog().text, "Successful to connect target.");
    const auto identify = CommandReports(CommandCode::Identify);
    ASSERT_EQ(identify.size(), 2u);
    EXPECT_EQ(identify[1][7], 0) << "short identification: address 0";
    EXPECT_EQ(identify[1][2], 2) << "two answer bytes";
    // The identifier is still the complete one from the layout, although the second request asks
    // for just two answer bytes.
    EXPECT_EQ(m_manager->TargetId(), m_layout.identifier);
}

TEST_F(EngineTest, AnIdentificationThatNamesNoKnownChipIsNoConnection)
{
    // Each case is tried twice: by an explicit connect, and then by an operation that reconnects
    // on its own and may judge the same identifier differently.
    struct Case {
        const char* what;
        std::string identifier;
        std::string message;
        std::string guardedMessage; // what an operation after it says
        std::string device;         // status field 1 after that operation
    };
    const std::string noChip = "Failed to Connect.\nThe target answered ";
    const std::string noChipEnd =
        ", which is no chip's identifier: check that the target is attached and powered, then "
        "connect again.";
    // The zero identifier is built with a count, because a string made from a literal would end at
    // its first zero byte. In the second case Q and Z appear in the message as 51 and 5A, since
    // the whole answer is shown in hexadecimal once it cannot be a name.
    const Case cases[] = {
        {"six zero bytes", std::string(6, '\0'), noChip + "00 00 00 00 00 00" + noChipEnd,
         "The target disconnected.", "Device: "},
        {"bytes no name holds", "QZ\x01\x02\xFF\x7F", noChip + "51 5A 01 02 FF 7F" + noChipEnd,
         "The target disconnected.", "Device: "},
        {"a name no device list holds", "ZZ9Q99",
         "Failed to Connect.\nThe target identifies itself as \"ZZ9Q99\", which no device list "
         "names.",
         "Flash: Blank.\n", "Device: Unknow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualChipLayout layout = SampleChipLayout();
        layout.identifier = c.identifier;
        UseLayout(layout);
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_EQ(StatusField(0), "Disconnected.");
        // No connect has succeeded in this test so far, so there is no earlier identifier to keep
        // and the text stays empty.
        EXPECT_EQ(m_manager->TargetId(), "") << "a failed connection keeps the last identifier";

        // The operations' own reconnection: a chip no list names still runs.
        Job().MemorySelectFlash = true;
        // The two unreadable identifiers stop the operation as well. ZZ9Q99 is refused by the
        // connect but accepted here, and the blank check runs with the device shown as unknown.
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
        EXPECT_EQ(LastLog().text, c.guardedMessage);
        EXPECT_EQ(StatusField(1), c.device);
    }
}

TEST_F(EngineTest, AShortNamePaddedWithZeroBytesIsAChipsIdentifier)
{
    VirtualChipLayout layout = SampleChipLayout();
    // The length is given so that the zero byte becomes part of the identifier: five characters
    // and one padding byte. Without it the string would stop after five.
    layout.identifier = std::string("QZ8N1\0", 6);
    UseLayout(layout);
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartConnect(); }));
    // Rules out just the one message that calls the answer no chip's identifier. Whether a device
    // list names the chip is not tested here.
    EXPECT_NE(LastLog().text.rfind("Failed to Connect.\nThe target answered", 0), 0u)
        << LastLog().text;
}

TEST_F(EngineTest, AFailedConnectDiscardsTheOperationsQueuedBehindIt)
{
    // An unanswered identification fails only after its retry, so all three
    // requests are surely queued behind it by then.
    Box().NoAnswerTo(CommandCode::Identify);
    Job().MemorySelectFlash = true;
    ASSERT_TRUE(Run([](ProgramManager& m) {
        m.StartConnect();
        m.StartBlankCheck();
        m.StartProgram();
        m.StartVerify();
    }));
    EXPECT_EQ(LastLog().text, "Failed to Connect.");
    // Gives an operation that was wrongly kept in the queue time to run and show itself before the
    // counts are checked.
    RunEventLoopFor(600ms);
    EXPECT_EQ(m_window.logLines.size(), 1u) << "nothing queued behind the connect ran";
    // Checks the reports that reached the box as well, since an operation could have sent its
    // command without logging a line.
    EXPECT_TRUE(CommandReports(CommandCode::BlankCheck).empty());
}

TEST_F(EngineTest, EveryOperationEnumeratesOnceAndReconnects)
{
    Job().MemorySelectFlash = true;
    const size_t enumerations = m_bench.bus->EnumerationCount();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text, "Flash: Blank.\n");
    // The reconnection and the operation share one enumeration; a second one made for the blank
    // check itself would raise the difference to 2.
    EXPECT_EQ(m_bench.bus->EnumerationCount() - enumerations, 1u);
    EXPECT_EQ(StatusField(0), "Connected.") << "the reconnect guard shows the device";

    // Unplugged and plugged in again: the next operation finds it.
    Box().Unplug();
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    // An operation reports a missing box with this text, whereas an explicit connect gives the USB
    // message with its advice.
    EXPECT_EQ(LastLog().text, "The target disconnected.");
    EXPECT_EQ(LastLog().level, LevelError);
    Box().Plug();
    // There is no StartConnect between plugging in and this call, so the operation has to reopen
    // the box by itself.
    ASSERT_TRUE(Run([](ProgramManager& m) { m.StartBlankCheck(); }));
    EXPECT_EQ(LastLog().text, "Flash: Blank.\n");
}

} // namespace
