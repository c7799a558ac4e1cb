// auto on the command line against virtual boxes whose sockets the test works
// from outside, as an operator's hand does: a board is on a box while its
// file in the sockets folder exists.

#include "CliProcess.h"
#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "TraceStore.h"
#include "VirtualChipState.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <wx/filefn.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Where the hex file places the image and where the tests read it back from the chip.
constexpr uint32_t kFlashBase = 0x08000000;
// 0x100 bytes into the image, so a number written here replaces image bytes; it must match the
// --serial-address that Auto() passes.
constexpr uint32_t kSerialAddress = 0x08000100;

// Moves on by one character after each match, so overlapping matches count too.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each test gets a scratch folder with the sockets, the boxes' saved chips, the image and the log,
// and runs the program as a separate process. The test steers it only through socket files,
// signals and the environment, and judges it by its output, exit code, log and chip states.
class AutomaticCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxMkdir(Sockets()));
        ASSERT_TRUE(wxMkdir(PathOf("boxes")));
        // Set before any Start(), since a child process takes its environment at launch.
        setenv("VELKPROG_TEST_SOCKETS", Sockets().c_str(), 1);
        // Kept in memory as well as on disk, so chip contents can be compared with it later.
        m_image = Pattern(8192, 11);
        const std::string binary =
            m_scratch.Write("image.bin", std::string(m_image.begin(), m_image.end())).utf8_string();
        char change[32];
        std::snprintf(change, sizeof change, "0x%08X", kFlashBase);
        // A raw binary carries no addresses; the shift makes its first byte land at 0x08000000 in
        // the hex file.
        ASSERT_EQ(0, RunShell("objcopy -I binary -O ihex --change-addresses " +
                              std::string(change) + " '" + binary + "' '" + Hex() + "'"));
    }
    // The environment belongs to the test process and would reach the following tests. The unplug
    // variable is cleared here too because a failed ASSERT can leave its test early.
    void TearDown() override
    {
        unsetenv("VELKPROG_TEST_SOCKETS");
        unsetenv("VELKPROG_TEST_UNPLUG");
    }

    std::string PathOf(const std::string& name) const
    {
        return m_scratch.PathOf(name).utf8_string();
    }
    std::string Sockets() const { return PathOf("sockets"); }
    std::string Hex() const { return PathOf("image.hex"); }
    std::string LogPath() const { return PathOf("trace.db"); }

    // Only the file's existence counts, so it is empty.
    void Place(const std::string& box) const { m_scratch.Write("sockets/" + box, ""); }
    void Remove(const std::string& box) const { std::remove((Sockets() + "/" + box).c_str()); }

    // auto on `boxes` virtual boxes with the image and a serial number from
    // 1, a report every `delayMs`, then the further arguments.
    std::vector<std::string> Auto(int boxes, int delayMs, std::vector<std::string> more) const
    {
        std::vector<std::string> all = {"--virtual-boxes",
                                        std::to_string(boxes),
                                        "--virtual-state",
                                        PathOf("boxes"),
                                        "--virtual-delay",
                                        std::to_string(delayMs),
                                        "--log-db",
                                        LogPath(),
                                        "auto",
                                        "program",
                                        "verify",
                                        "--device",
                                        "QZ8N16",
                                        "--flash",
                                        Hex(),
                                        "--serial-address",
                                        "0x08000100",
                                        "--serial-start",
                                        "1"};
        // Appended last, so a test can repeat an option: the run that starts at 9999 passes a
        // second --serial-start after the 1 given here.
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // Waits until `done` holds of the run's standard output and error.
    bool WaitFor(const std::function<bool(const std::string& out, const std::string& err)>& done)
    {
        // A generous limit for slow machines; a run that behaves ends the wait at the first look
        // that fits. The steady clock keeps a change of the system time from stretching or cutting
        // it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            if (done(m_cli.Output(), m_cli.Errors()))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        // Reports both streams here, since the caller's ASSERT_TRUE would show only a false value.
        ADD_FAILURE() << "timed out; output:\n" << m_cli.Output() << "errors:\n" << m_cli.Errors();
        return false;
    }
    bool WaitForOutput(const std::string& text)
    {
        return WaitFor([&](const std::string& out, const std::string&) {
            return out.find(text) != std::string::npos;
        });
    }
    // Waits until the board is into its blocks (a slow box takes seconds for
    // the image).
    bool WaitForBlocks()
    {
        // A transfer rate is printed only once data is moving, which tells programming from mere
        // detection of the board.
        const bool started = WaitFor([&](const std::string&, const std::string& err) {
            return err.find("KiB/s") != std::string::npos;
        });
        // Moves the next action past the first report, well into the transfer.
        std::this_thread::sleep_for(300ms);
        return started;
    }

    // Opens the log anew on each call, so it shows what has been written by then. A failure to
    // open or query is recorded without stopping the test and gives an empty list, which is why
    // callers check the size before they index.
    std::vector<TraceRecord> Records() const
    {
        std::string error;
        std::unique_ptr<TraceStore> store = OpenTraceStore(LogPath(), error);
        std::vector<TraceRecord> records;
        EXPECT_TRUE(store && store->Query(TraceFilter(), records, error)) << error;
        return records;
    }
    std::vector<SerialEntry> Serials() const
    {
        std::string error;
        std::unique_ptr<TraceStore> store = OpenTraceStore(LogPath(), error);
        std::vector<SerialEntry> serials;
        EXPECT_TRUE(store && store->QuerySerials(TraceFilter(), serials, error)) << error;
        return serials;
    }
    // The boards as the log tells them: each operation is a record, and a
    // board's records end with its verify or with the operation that failed.
    std::vector<bool> BoardVerdicts() const
    {
        std::vector<bool> boards;
        // Records program ok, verify ok, program failed give {true, false}: a program that passed
        // adds nothing, as its verify is still to come.
        for (const TraceRecord& record : Records())
            if (!record.ok || record.operation == "verify")
                boards.push_back(record.ok);
        return boards;
    }
    std::optional<VirtualChipState> State(const std::string& box) const
    {
        std::string error;
        // The state file is named after the box. A missing or unreadable one fails the test but
        // returns nothing, so callers must test the result before using it.
        std::optional<VirtualChipState> state =
            LoadVirtualChipState(PathOf("boxes/" + box + ".state"), error);
        EXPECT_TRUE(state) << error;
        return state;
    }
    // The serial number the box's last board holds, little-endian.
    uint32_t ChipNumber(const std::string& box) const
    {
        const std::optional<VirtualChipState> state = State(box);
        if (!state)
            return 0;
        const std::vector<uint8_t> bytes = state->chip.Read(ChipArea::Flash, kSerialAddress, 4);
        // The bytes 02 00 00 00 give 2. The top byte is widened to unsigned first, because
        // shifting it by 24 as an int could reach the sign bit.
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    }

    // Must stay above m_cli, whose initializer uses its path; members are built in this order and
    // destroyed in reverse, so the folder outlives the process object.
    ScratchFolder m_scratch;
    CliProcess m_cli{m_scratch.Path().utf8_string()};
    std::vector<uint8_t> m_image;
};

TEST_F(AutomaticCliTest, EachBoardPlacedIsProgrammedOnceWithItsOwnNumber)
{
    // With a count of 2 the run ends by itself after the second board, so Wait() needs no signal.
    ASSERT_TRUE(m_cli.Start(Auto(1, 0, {"--count", "2"})));
    Place("VB0001");
    ASSERT_TRUE(WaitForOutput("Board 1 on VB0001: passed, serial number 1,"));
    // Left in place for several looks of the watch: never started again.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(1u, CountOf(m_cli.Errors(), "Board placed: QZ8N16."));
    Remove("VB0001");
    // The inner search gives npos until "Board passed." appears, and a search from npos finds
    // nothing; so this holds only once the removal is reported after the pass.
    ASSERT_TRUE(WaitFor([](const std::string&, const std::string& err) {
        return err.find("Board removed.", err.find("Board passed.")) != std::string::npos;
    }));
    // Put back only after the removal was reported; otherwise the watch might not notice the gap
    // and would see the same board still in place.
    Place("VB0001");

    EXPECT_EQ(0, m_cli.Wait()) << m_cli.Errors();
    EXPECT_NE(std::string::npos, m_cli.Output().find("Board 2 on VB0001: passed, serial number 2,"))
        << m_cli.Output();
    EXPECT_EQ(2u, CountOf(m_cli.Output(), "Board "));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("2 boards on VB0001: 2 passed, 0 failed."));
    // Each board's operations are records of their own, with its number.
    const std::vector<TraceRecord> records = Records();
    // Two boards with a program and a verify record each.
    ASSERT_EQ(4u, records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(records[i].ok);
        EXPECT_EQ(i % 2 ? "verify" : "program", records[i].operation);
        EXPECT_EQ("VB0001", records[i].boxSerial);
        EXPECT_EQ("QZ8N16", records[i].targetId);
        // Records 0 and 1 carry number 1, records 2 and 3 number 2.
        EXPECT_EQ(std::optional<uint64_t>(i / 2 + 1), records[i].serialNumber);
    }
    const std::vector<SerialEntry> serials = Serials();
    ASSERT_EQ(2u, serials.size());
    for (const SerialEntry& entry : serials)
        EXPECT_EQ(SerialState::Succeeded, entry.state) << entry.number;
    // The second board holds the image with its own number.
    EXPECT_EQ(2u, ChipNumber("VB0001"));
    const std::optional<VirtualChipState> state = State("VB0001");
    ASSERT_TRUE(state);
    // Reads 0x100 bytes, stopping just before the serial number, which differs from the image.
    const std::vector<uint8_t> chip = state->chip.Read(ChipArea::Flash, kFlashBase, 0x100);
    EXPECT_EQ(std::vector<uint8_t>(m_image.begin(), m_image.begin() + 0x100), chip);
}

TEST_F(AutomaticCliTest, BoardTakenOffMidProgramFailsWithItsNumberAndTheNextPasses)
{
    // The delay of 2 ms per report makes programming slow enough for the removal to fall within
    // it.
    ASSERT_TRUE(m_cli.Start(Auto(1, 2, {"--count", "2", "--json"})));
    Place("VB0001");
    ASSERT_TRUE(WaitForBlocks());
    Remove("VB0001");
    ASSERT_TRUE(WaitFor([](const std::string& out, const std::string& err) {
        return out.find("\"ok\":false") != std::string::npos &&
               err.find("Board removed.", err.find("Board failed.")) != std::string::npos;
    }));
    Place("VB0001");

    // One failed board makes the exit code 1, even though the board after it passed.
    EXPECT_EQ(1, m_cli.Wait()) << m_cli.Errors();
    const std::vector<Json::Value> boards = JsonLines(m_cli.Output());
    ASSERT_EQ(2u, boards.size()) << m_cli.Output();
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("VB0001", boards[i]["box"].asString());
        EXPECT_EQ(i + 1, boards[i]["board"].asUInt());
        // The failed board has used up number 1; the next one gets 2, and no number is given
        // twice.
        EXPECT_EQ(i + 1, boards[i]["serialNumber"].asUInt64());
        EXPECT_EQ(i == 1, boards[i]["ok"].asBool()) << boards[i]["message"].asString();
    }
    const std::vector<TraceRecord> records = Records();
    // The cut board has its failed program record only, with no verify; the second board adds two.
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("program", records[0].operation);
    EXPECT_FALSE(records[0].ok);
    EXPECT_EQ((std::vector<bool>{false, true}), BoardVerdicts());
    const std::vector<SerialEntry> serials = Serials();
    ASSERT_EQ(2u, serials.size());
    EXPECT_EQ(SerialState::Failed, serials[0].state);
    EXPECT_EQ(SerialState::Succeeded, serials[1].state);
    EXPECT_EQ(2u, ChipNumber("VB0001"));
}

TEST_F(AutomaticCliTest, ABoardTheSequenceHasNoNumberForFailsWithoutTheLastBoardsNumber)
{
    // Four decimal digits: 9999 is the last number there is.
    ASSERT_TRUE(
        m_cli.Start(Auto(1, 0, {"--serial-format", "ascii-dec", "--serial-start", "9999"})));
    Place("VB0001");
    ASSERT_TRUE(WaitForOutput("Board 1 on VB0001: passed, serial number 9999,"));
    Remove("VB0001");
    // The second board must come after a reported removal, as a new board and not the old one left
    // in place.
    ASSERT_TRUE(WaitFor([](const std::string&, const std::string& err) {
        return err.find("Board removed.", err.find("Board passed.")) != std::string::npos;
    }));
    Place("VB0001");

    // The run ends after the board, which cannot pass.
    EXPECT_EQ(1, m_cli.Wait()) << m_cli.Errors();
    EXPECT_NE(std::string::npos, m_cli.Output().find("Board 2 on VB0001: failed,"))
        << m_cli.Output();
    EXPECT_NE(std::string::npos, m_cli.Errors().find("the sequence has run out")) << m_cli.Errors();
    const std::vector<TraceRecord> records = Records();
    // The second board goes through both operations as well; its first record is a success and the
    // last one carries the failure, which is why the verdicts below are one true and one false.
    ASSERT_EQ(4u, records.size());
    EXPECT_TRUE(records[3].message.find("The board got no serial number.") != std::string::npos)
        << records[3].message;
    EXPECT_EQ((std::vector<bool>{true, false}), BoardVerdicts());
    // The record must stay without a number instead of repeating 9999 from the board before.
    EXPECT_EQ(std::nullopt, records[3].serialNumber);
    const std::vector<SerialEntry> serials = Serials();
    // The board without a number still leaves a failed entry, so the list accounts for both
    // boards.
    ASSERT_EQ(2u, serials.size());
    EXPECT_EQ(SerialState::Succeeded, serials[0].state);
    EXPECT_EQ(SerialState::Failed, serials[1].state);
    // The board holds the image where the number would go, not 9999.
    const std::optional<VirtualChipState> state = State("VB0001");
    ASSERT_TRUE(state);
    // The serial address lies 0x100 into the image, so these four bytes are what the image itself
    // has there.
    EXPECT_EQ(std::vector<uint8_t>(m_image.begin() + 0x100, m_image.begin() + 0x104),
              state->chip.Read(ChipArea::Flash, kSerialAddress, 4));
}

TEST_F(AutomaticCliTest, EveryBoxTakesItsOwnBoardsAsTheyArePlaced)
{
    const std::vector<std::string> boxes = {"VB0001", "VB0002", "VB0003", "VB0004"};
    ASSERT_TRUE(m_cli.Start(Auto(4, 0, {"--box", "all", "--count", "2", "--json"})));
    // The boards come at different times and in another order than the boxes.
    for (const char* box : {"VB0003", "VB0001", "VB0004", "VB0002"}) {
        Place(box);
        std::this_thread::sleep_for(250ms);
    }
    for (const std::string& box : boxes) {
        // Waits in the order of the box list although results come in another; output already
        // printed still matches, so no box is missed.
        ASSERT_TRUE(WaitFor([&](const std::string& out, const std::string&) {
            return out.find("\"box\":\"" + box + "\"") != std::string::npos;
        }));
        Remove(box);
    }
    for (const std::string& box : boxes) {
        ASSERT_TRUE(WaitFor([&](const std::string&, const std::string& err) {
            // Four boxes write to the same stream, so the search is tied to the box's own prefix;
            // another box's removal must not count.
            return err.find("[" + box + "] Board removed.",
                            err.find("[" + box + "] Board passed.")) != std::string::npos;
        }));
        Place(box);
    }

    EXPECT_EQ(0, m_cli.Wait()) << m_cli.Errors();
    // Lines of different boxes may mix in any order, but within one box the boards must be
    // numbered 1 and 2 in turn.
    std::map<std::string, std::vector<Json::Value>> byBox;
    for (const Json::Value& board : JsonLines(m_cli.Output()))
        byBox[board["box"].asString()].push_back(board);
    // Checked before the lookups below, since operator[] would quietly add an empty list for a
    // missing box.
    ASSERT_EQ(4u, byBox.size()) << m_cli.Output();
    std::map<uint64_t, std::string> numbers;
    for (const std::string& box : boxes) {
        SCOPED_TRACE(box);
        ASSERT_EQ(2u, byBox[box].size());
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(i + 1, byBox[box][i]["board"].asUInt());
            EXPECT_TRUE(byBox[box][i]["ok"].asBool());
            // Keyed by number: one given to two boards would overwrite its entry and leave fewer
            // than eight.
            numbers[byBox[box][i]["serialNumber"].asUInt64()] = box;
        }
        // The chip keeps what its latest board got, hence the second result.
        EXPECT_EQ(byBox[box][1]["serialNumber"].asUInt64(), ChipNumber(box));
    }
    // Eight boards, eight numbers, none twice.
    EXPECT_EQ(8u, numbers.size());
    EXPECT_EQ(std::vector<bool>(8, true), BoardVerdicts());
    EXPECT_NE(std::string::npos, m_cli.Errors().find("4 of 4 boxes succeeded."));
}

TEST_F(AutomaticCliTest, EachCtrlCReachesEveryBoxInTurn)
{
    ASSERT_TRUE(m_cli.Start(Auto(2, 2, {"--box", "all"})));
    Place("VB0001");
    Place("VB0002");
    // Both boxes must have a board in progress, so that the first Ctrl-C has something to wait for
    // on each.
    ASSERT_TRUE(WaitFor([](const std::string&, const std::string& err) {
        return err.find("[VB0001] board 1:") != std::string::npos &&
               err.find("[VB0002] board 1:") != std::string::npos;
    }));
    m_cli.Signal(SIGINT);
    ASSERT_TRUE(WaitFor([](const std::string&, const std::string& err) {
        return err.find("[VB0001] Stopping after the board in progress") != std::string::npos &&
               err.find("[VB0002] Stopping after the board in progress") != std::string::npos;
    }));
    // Sent only after both boxes have answered the first: pending signals of one kind are not
    // queued, so two in quick succession could arrive as one.
    m_cli.Signal(SIGINT);

    // Both boards were cut, so neither passed.
    EXPECT_EQ(1, m_cli.Wait()) << m_cli.Errors();
    // One failed record for each box, since a cut board gets no verify.
    ASSERT_EQ(2u, Records().size());
    for (const TraceRecord& record : Records()) {
        SCOPED_TRACE(record.boxSerial);
        EXPECT_FALSE(record.ok);
        const std::optional<VirtualChipState> state = State(record.boxSerial);
        // A cut must still take the chip out of program mode before the process ends.
        EXPECT_TRUE(state && !state->inProgramMode);
    }
    EXPECT_NE(std::string::npos, m_cli.Errors().find("0 of 2 boxes succeeded")) << m_cli.Errors();
}

// How a run ends besides its count: each row works one box and says what it
// shows.
TEST_F(AutomaticCliTest, CtrlCAndUnpluggingEndTheRunAfterOrWithTheBoard)
{
    // What the operator does in a row, apart from placing the board.
    enum class Hand { None, InterruptAfterBoard, InterruptDuringBoard, InterruptTwiceDuringBoard };
    struct Case {
        const char* what;
        bool boardPlaced;
        // The value put after "VB0001:" in the unplug variable: small for the box that only waits,
        // larger where programming must already be under way.
        std::string unplugAtReport; // empty: never
        Hand hand;
        // 130 is the shell's convention for an interrupt, 128 + SIGINT (2). A failed board gives
        // 1, even when the box was unplugged; unplugged with no board begun, the run gives 3.
        int exitCode;
        std::vector<bool> boards; // each board's verdict, in order
        const char* told;         // on standard error
    };
    const Case cases[] = {
        {"Ctrl-C between boards ends the run with no board cut",
         true,
         "",
         Hand::InterruptAfterBoard,
         130,
         {true},
         "1 board on VB0001: 1 passed, 0 failed."},
        {"Ctrl-C during a board lets it finish; it passes",
         true,
         "",
         Hand::InterruptDuringBoard,
         130,
         {true},
         "Stopping after the board in progress"},
        {"a second Ctrl-C cuts the board: it fails and leaves program mode",
         true,
         "",
         Hand::InterruptTwiceDuringBoard,
         1,
         {false},
         "1 board on VB0001: 0 passed, 1 failed."},
        {"a box unplugged while it waits ends its run",
         false,
         "6",
         Hand::None,
         3,
         {},
         "The programmer VB0001 was unplugged"},
        {"a box unplugged mid-board fails the board and ends",
         true,
         "200",
         Hand::None,
         1,
         {false},
         "The programmer VB0001 was unplugged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has a log of its own, and none sees the last row's output.
        m_scratch.Write("cli.out", "");
        m_scratch.Write("cli.err", "");
        // The log is a database with SQLite's -wal and -shm files beside it; ones left over from
        // the row before would be paired with the new file, so all three go.
        std::remove(LogPath().c_str());
        std::remove((LogPath() + "-wal").c_str());
        std::remove((LogPath() + "-shm").c_str());
        // The last row's board is still in place, and the row that waits without a board would
        // find it.
        Remove("VB0001");
        if (!c.unplugAtReport.empty())
            setenv("VELKPROG_TEST_UNPLUG", ("VB0001:" + c.unplugAtReport).c_str(), 1);
        else
            unsetenv("VELKPROG_TEST_UNPLUG");
        // No --count, so only the signal or the unplugging can end the run.
        ASSERT_TRUE(m_cli.Start(Auto(1, 2, {})));
        if (c.boardPlaced)
            Place("VB0001");
        switch (c.hand) {
        case Hand::None:
            break;
        case Hand::InterruptAfterBoard:
            // This line appears on standard output once the board has its result, so the signal
            // falls between boards.
            ASSERT_TRUE(WaitForOutput("Board 1 on VB0001"));
            m_cli.Signal(SIGINT);
            break;
        case Hand::InterruptDuringBoard:
            ASSERT_TRUE(WaitForBlocks());
            m_cli.Signal(SIGINT);
            break;
        case Hand::InterruptTwiceDuringBoard:
            ASSERT_TRUE(WaitForBlocks());
            m_cli.Signal(SIGINT);
            // The second Ctrl-C must wait until the first has been taken in, or the two could
            // merge into one and the board would finish.
            ASSERT_TRUE(WaitFor([](const std::string&, const std::string& err) {
                return err.find("Stopping after the board in progress") != std::string::npos;
            }));
            m_cli.Signal(SIGINT);
            break;
        }
        EXPECT_EQ(c.exitCode, m_cli.Wait()) << m_cli.Errors();
        EXPECT_NE(std::string::npos, m_cli.Errors().find(c.told)) << m_cli.Errors();
        EXPECT_EQ(c.boards, BoardVerdicts());
        EXPECT_EQ(c.boards.size(), CountOf(m_cli.Output(), "Board ")) << m_cli.Output();
        // Where no board was placed there may be no chip state to load, and State() would count
        // that as a failure.
        if (!c.boards.empty()) {
            const std::optional<VirtualChipState> state = State("VB0001");
            EXPECT_TRUE(state && !state->inProgramMode);
            const std::vector<SerialEntry> serials = Serials();
            // Must be fatal: back() below is undefined on an empty list.
            ASSERT_EQ(c.boards.size(), serials.size());
            EXPECT_EQ(c.boards.back() ? SerialState::Succeeded : SerialState::Failed,
                      serials.back().state);
        }
    }
}

} // namespace
