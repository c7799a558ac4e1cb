// Several programmer boxes through the command line: virtual boxes told apart
// by their serial numbers, each keeping its chip in its own state file in one
// folder, so each box's share of a run can be read back here.

#include "CatalogueChipLayout.h"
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
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Images are placed from here, and the serial-number tests give their addresses inside or just
// past them: 0x08000100 is byte 0x100 of an image that starts here.
constexpr uint32_t kFlashBase = 0x08000000;

// The results of a run by box, each box's in the order they came.
std::map<std::string, std::vector<Json::Value>> ByBox(const std::string& output)
{
    // Tests hold the result as const and look boxes up with at(), which throws for a serial number
    // that gave no result, so they assert the number of boxes first.
    std::map<std::string, std::vector<Json::Value>> results;
    for (const Json::Value& result : JsonLines(output))
        results[result["box"].asString()].push_back(result);
    return results;
}

// Sets a variable of the environment the command line inherits, for one test.
class ScopedEnvironment {
public:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals. A run sees the variable only if it starts while the object is alive.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        setenv(name, value.c_str(), 1);
    }
    // The variable is removed, not put back to an earlier value, so later runs start without it.
    ~ScopedEnvironment() { unsetenv(m_name); }

private:
    const char* m_name;
};

class BoxesTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return m_scratch.PathOf(name).utf8_string();
    }

    std::string StateFolder() const { return PathOf("boxes"); }
    // The traceability log of the runs.
    std::string LogPath() const { return PathOf("trace.db"); }
    // NewChips writes the chips under these names and the runs get the same folder through
    // --virtual-state, so both sides must agree on the serial number plus ".state".
    std::string StateOf(const std::string& serial) const
    {
        return StateFolder() + "/" + serial + ".state";
    }

    // Reads the file again at each call, so the answer is what the last run left on disk and not a
    // copy from before it.
    std::optional<VirtualChipState> State(const std::string& serial) const
    {
        std::string error;
        std::optional<VirtualChipState> state = LoadVirtualChipState(StateOf(serial), error);
        EXPECT_TRUE(state) << error;
        return state;
    }

    // Every box's chip as a new one of `device`, kept in the folder.
    void NewChips(int boxes, const char* device = "QZ8N16") const
    {
        const VirtualChipLayout layout = CatalogueChipLayout(device);
        // wxMkdir fails when the folder is already there, and the second check accepts that, so a
        // test can call this again to start over with new chips. ASSERT macros return without a
        // value, which is why this helper is void and those that return something use EXPECT.
        ASSERT_TRUE(wxMkdir(StateFolder()) || wxDirExists(StateFolder()));
        for (int box = 1; box <= boxes; ++box) {
            // Box 1 gives "VB0001": six characters and the terminator, seven of the eight bytes.
            char serial[8];
            std::snprintf(serial, sizeof serial, "VB%04d", box);
            std::string error;
            ASSERT_TRUE(SaveVirtualChipState({VirtualChip(layout), false, 0, std::nullopt},
                                             StateOf(serial), error))
                << error;
        }
    }

    // An Intel HEX file of the bytes at `base`, written by objcopy.
    std::string HexOf(const std::string& name, const std::vector<uint8_t>& bytes,
                      uint32_t base) const
    {
        // objcopy works from file to file, so the bytes first go into a raw file beside the HEX
        // one, as "image.hex.bin" for "image.hex".
        const std::string binary =
            m_scratch.Write(name + ".bin", std::string(bytes.begin(), bytes.end())).utf8_string();
        const std::string hex = PathOf(name);
        char change[32];
        // A raw binary has no addresses and objcopy starts it at 0, so shifting by the base puts
        // its first byte there: 0x08000000 for kFlashBase. The quotes in the command keep a path
        // with spaces one shell word.
        std::snprintf(change, sizeof change, "0x%08X", base);
        EXPECT_EQ(0, RunShell("objcopy -I binary -O ihex --change-addresses " +
                              std::string(change) + " '" + binary + "' '" + hex + "'"));
        return hex;
    }

    // `boxes` fast virtual boxes with their chips in the folder, then the
    // arguments.
    std::vector<std::string> Boxes(int boxes, std::vector<std::string> arguments) const
    {
        // The options for the boxes and the log come before the caller's commands. Naming the same
        // folder and log in each run is what lets a later run carry on from the chips and numbers
        // of an earlier one.
        std::vector<std::string> all = {"--virtual-boxes", std::to_string(boxes),
                                        "--virtual-state", StateFolder(),
                                        "--virtual-delay", "0",
                                        "--log-db",        LogPath()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    // Opens the log anew once a run is over, with a filter that has nothing set. If it can't be
    // opened, the failure is recorded and the list comes back empty.
    std::vector<SerialEntry> Serials() const
    {
        std::string error;
        std::unique_ptr<TraceStore> store = OpenTraceStore(LogPath(), error);
        EXPECT_TRUE(store) << error;
        std::vector<SerialEntry> serials;
        if (store) {
            EXPECT_TRUE(store->QuerySerials(TraceFilter(), serials, error)) << error;
        }
        return serials;
    }

    std::vector<TraceRecord> Records() const
    {
        std::string error;
        std::unique_ptr<TraceStore> store = OpenTraceStore(LogPath(), error);
        EXPECT_TRUE(store) << error;
        std::vector<TraceRecord> records;
        if (store) {
            EXPECT_TRUE(store->Query(TraceFilter(), records, error)) << error;
        }
        return records;
    }

    // Must stay declared before m_cli, whose initializer takes the folder's path. Members are
    // destroyed in reverse, so the process object goes before the folder does.
    ScratchFolder m_scratch;
    CliProcess m_cli{m_scratch.Path().utf8_string()};
};

TEST_F(BoxesTest, ListShowsEachBoxWithItsSerialNumberAndTheTargetItSees)
{
    NewChips(3);
    // The second box is wired to another chip.
    std::string error;
    // Replaces the file NewChips has just written for VB0002, so the list has to take each target
    // from that box's own state and not from one shared chip.
    ASSERT_TRUE(
        SaveVirtualChipState({VirtualChip(CatalogueChipLayout("MR3210")), false, 0, std::nullopt},
                             StateOf("VB0002"), error))
        << error;

    ASSERT_EQ(0, m_cli.Run(Boxes(3, {"list"}))) << m_cli.Errors();
    // The fields are separated by tabs. The first box's path has no number and the later ones
    // count from 2.
    EXPECT_EQ("VB0001\tQZ8N16\tvirtual:programmer-box\tcan be opened\n"
              "VB0002\tMR3210\tvirtual:programmer-box-2\tcan be opened\n"
              "VB0003\tQZ8N16\tvirtual:programmer-box-3\tcan be opened\n",
              m_cli.Output());

    ASSERT_EQ(0, m_cli.Run(Boxes(3, {"--json", "list"}))) << m_cli.Errors();
    const std::vector<Json::Value> boxes = JsonLines(m_cli.Output());
    ASSERT_EQ(3u, boxes.size()) << m_cli.Output();
    EXPECT_EQ("VB0002", boxes[1]["box"].asString());
    EXPECT_EQ("MR3210", boxes[1]["target"].asString());
    EXPECT_TRUE(boxes[1]["canOpen"].asBool());
}

TEST_F(BoxesTest, BoxPicksOneBoxByItsSerialNumberAndLeavesTheOthersAlone)
{
    NewChips(3);
    // The files are compared as raw content, so a change to anything stored for the other boxes
    // shows, not just one in their Flash.
    const std::string untouched[] = {m_scratch.Read("boxes/VB0001.state"),
                                     m_scratch.Read("boxes/VB0003.state")};
    const std::vector<uint8_t> image = Pattern(1024, 5);

    ASSERT_EQ(0, m_cli.Run(Boxes(3, {"--box", "VB0002", "--json", "program", "--device", "QZ8N16",
                                     "--flash", HexOf("image.hex", image, kFlashBase)})))
        << m_cli.Errors();

    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_EQ("VB0002", results[0]["box"].asString());
    EXPECT_EQ("QZ8N16", results[0]["target"].asString());
    EXPECT_TRUE(results[0]["ok"].asBool());
    // The reported success is checked against the chip itself, read back from the box's state
    // file.
    EXPECT_EQ(image, State("VB0002")->chip.Read(ChipArea::Flash, kFlashBase, image.size()));
    EXPECT_EQ(untouched[0], m_scratch.Read("boxes/VB0001.state"));
    EXPECT_EQ(untouched[1], m_scratch.Read("boxes/VB0003.state"));

    // A serial number no box has: no programmer, as with none on USB.
    EXPECT_EQ(3, m_cli.Run(Boxes(3, {"--box", "VB0009", "erase", "--device", "QZ8N16"})));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Failed to Connect USB.")) << m_cli.Errors();
}

TEST_F(BoxesTest, EveryBoxRunsAtOnceAndABoxUnpluggedMidProgramFailsAlone)
{
    NewChips(4);
    const std::vector<uint8_t> image = Pattern(8192, 6);
    const std::string hex = HexOf("image.hex", image, kFlashBase);
    // 128 blocks of four reports each: the third box goes at about the half.
    const ScopedEnvironment unplug("VELKPROG_TEST_UNPLUG", "VB0003:260");

    // One failed box is enough for exit code 1, even though the other three succeed.
    EXPECT_EQ(1, m_cli.Run(Boxes(4, {"--box", "all", "--json", "program", "--device", "QZ8N16",
                                     "--flash", hex})))
        << m_cli.Errors();

    const auto results = ByBox(m_cli.Output());
    ASSERT_EQ(4u, results.size()) << m_cli.Output();
    for (const char* serial : {"VB0001", "VB0002", "VB0003", "VB0004"}) {
        SCOPED_TRACE(serial);
        // The loop is the same for all four boxes; this flag turns round what is expected of the
        // one pulled out.
        const bool unplugged = std::string(serial) == "VB0003";
        ASSERT_EQ(1u, results.at(serial).size()) << m_cli.Output();
        const Json::Value& result = results.at(serial)[0];
        EXPECT_EQ("program", result["operation"].asString());
        EXPECT_EQ("QZ8N16", result["target"].asString());
        EXPECT_EQ(!unplugged, result["ok"].asBool()) << result["message"].asString();
        const std::vector<uint8_t> chip =
            State(serial)->chip.Read(ChipArea::Flash, kFlashBase, image.size());
        if (unplugged) {
            // 8192 bytes in 128 blocks are 64 bytes a block, and 260 reports at four a block make
            // about 65 blocks, or some 4160 bytes. The test asks only for a part, more than
            // nothing and less than the whole, so reports outside the blocks don't matter.
            EXPECT_GT(result["bytes"].asUInt64(), 0u);
            EXPECT_LT(result["bytes"].asUInt64(), image.size());
            EXPECT_NE(image, chip);
        } else {
            EXPECT_EQ(image.size(), result["bytes"].asUInt64());
            EXPECT_EQ(image, chip);
        }
    }
    // The people's lines say which box they are about.
    EXPECT_NE(std::string::npos, m_cli.Errors().find("[VB0004] Successful to connect target."))
        << m_cli.Errors();
    EXPECT_NE(std::string::npos, m_cli.Errors().find("3 of 4 boxes succeeded; failed: VB0003."))
        << m_cli.Errors();
    // The log holds one record for each box.
    std::map<std::string, bool> logged;
    for (const TraceRecord& record : Records()) {
        EXPECT_EQ("program", record.operation);
        // Checked before the assignment below, which would otherwise hide a second record for the
        // same box by overwriting the first.
        EXPECT_EQ(0u, logged.count(record.boxSerial)) << record.boxSerial;
        logged[record.boxSerial] = record.ok;
    }
    EXPECT_EQ((std::map<std::string, bool>{
                  {"VB0001", true}, {"VB0002", true}, {"VB0003", false}, {"VB0004", true}}),
              logged);
}

TEST_F(BoxesTest, CtrlCStopsEveryBoxAfterItsCurrentBlock)
{
    NewChips(2, "MR3210");
    // One mebibyte keeps the boxes busy long enough for the signal to arrive in the middle of the
    // work.
    const std::string image =
        m_scratch.Write("large.bin", std::string(1024 * 1024, '\x5A')).utf8_string();
    // The arguments are spelled out because Boxes() would add a delay of 0, and the run might then
    // be over before it is interrupted. Start() leaves the run going while the test watches its
    // output.
    ASSERT_TRUE(m_cli.Start({"--virtual-boxes", "2", "--virtual-state", StateFolder(), "--box",
                             "all", "--json", "program", "--device", "MR3210", "--flash", image}));
    // Polls every 20 ms for the second box's connect line, for at most 20 seconds, so a run that
    // never connects can't hang the test here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_cli.Errors().find("[VB0002] Successful to connect target.") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The line tells of the connection only, and of one box only; the pause gives both time to get
    // into programming.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_cli.Signal(SIGINT);

    // 130 is 128 plus SIGINT's number, 2, the usual shell code for a run ended by Ctrl+C.
    EXPECT_EQ(130, m_cli.Wait()) << m_cli.Errors();
    const auto results = ByBox(m_cli.Output());
    ASSERT_EQ(2u, results.size()) << m_cli.Output();
    for (const char* serial : {"VB0001", "VB0002"}) {
        SCOPED_TRACE(serial);
        EXPECT_EQ("Interrupted.", results.at(serial).back()["message"].asString());
        // Stopping early must still take the chip out of program mode, and the stored state shows
        // whether that was done.
        EXPECT_FALSE(State(serial)->inProgramMode);
    }
}

} // namespace

// Serial numbers: taken from the traceability log in the scratch folder and
// read back from the chips.
class SerialNumbersTest : public BoxesTest {
protected:
    // Adds the number's options behind the caller's commands; the result still has to go through
    // Boxes(). The default address is the one ChipNumber reads, so tests that leave both out look
    // where the number was written.
    std::vector<std::string> Serial(std::vector<std::string> arguments, const std::string& start,
                                    const std::string& address = "0x08000100") const
    {
        // The words are made std::string by hand because a braced list in a range-for needs
        // elements of one type.
        for (const std::string& word :
             {std::string("--serial-address"), address, std::string("--serial-start"), start})
            arguments.push_back(word);
        return arguments;
    }

    // Reads the number as four bytes, lowest first, which is how it is written when no
    // --serial-format is given. 500 is 0x1F4, stored as F4 01 00 00: 244 + 256.
    uint32_t ChipNumber(const std::string& serial, uint32_t address = 0x08000100) const
    {
        const std::vector<uint8_t> bytes = State(serial)->chip.Read(ChipArea::Flash, address, 4);
        // The top byte is made unsigned before its shift: as a plain int, a value of 0x80 or more
        // would be moved into the sign bit.
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    }
};

TEST_F(SerialNumbersTest, EachFormatIsWrittenVerifiedAndReadBackFromTheChip)
{
    const std::vector<uint8_t> image = Pattern(1024, 8);
    const std::string hex = HexOf("image.hex", image, kFlashBase);
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        ChipArea area;
        uint32_t address;
        Bytes expected;
    };
    // 12345 is 0x3039, so le starts with 39 30 and be ends with 30 39. In ascii-dec it is padded
    // with zeros to eight digits, and in ascii-hex it is exactly the four characters "3039". The
    // 1024-byte image ends at 0x080003FF, so 0x08000402 lies just past it.
    const Case cases[] = {
        {"le, 4 bytes, over the image",
         {"--serial-format", "le", "--flash", hex},
         ChipArea::Flash,
         0x08000100,
         Bytes{0x39, 0x30, 0x00, 0x00}},
        {"be, 8 bytes, over the image",
         {"--serial-format", "be", "--serial-length", "8", "--flash", hex},
         ChipArea::Flash,
         0x08000100,
         Bytes{0, 0, 0, 0, 0, 0, 0x30, 0x39}},
        {"ascii-dec, 8 bytes, in the EEPROM alone",
         {"--serial-format", "ascii-dec", "--serial-length", "8"},
         ChipArea::Eeprom,
         0x08100010,
         Bytes{'0', '0', '0', '1', '2', '3', '4', '5'}},
        {"ascii-hex, 4 bytes, past the image's end",
         {"--serial-format", "ascii-hex", "--flash", hex},
         ChipArea::Flash,
         0x08000402,
         Bytes{'3', '0', '3', '9'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an erased chip, as Flash bits can't go back to 1 without an erase.
        NewChips(1);
        // A log kept from the case before would have 12345 as spent and hand out the next number.
        // SQLite's -wal and -shm files go with it, since they belong to the same database; names
        // that don't exist are simply passed over.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((LogPath() + suffix).c_str());
        char address[16];
        std::snprintf(address, sizeof address, "0x%08X", c.address);
        std::vector<std::string> arguments = {"--json", "program", "verify", "--device", "QZ8N16"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(0, m_cli.Run(Boxes(1, Serial(arguments, "12345", address)))) << m_cli.Errors();

        const std::vector<Json::Value> results = JsonLines(m_cli.Output());
        // Two commands give two results in order, so index 1 is the verify.
        ASSERT_EQ(2u, results.size()) << m_cli.Output();
        EXPECT_EQ(12345u, results[1]["serialNumber"].asUInt64());
        EXPECT_NE(std::string::npos, results[1]["message"].asString().find("equal."))
            << m_cli.Output();
        const VirtualChip chip = State("VB0001")->chip;
        EXPECT_EQ(c.expected, chip.Read(c.area, c.address, c.expected.size()));
        // 0xFF is the byte right before a number at 0x100, and 0x108 the first one after a number
        // of eight bytes. The EEPROM case has no image to compare with.
        if (c.area == ChipArea::Flash) {
            // The image's bytes around the number are the image's.
            EXPECT_EQ(image[0xFF], chip.Read(ChipArea::Flash, 0x080000FF, 1)[0]);
            EXPECT_EQ(image[0x108], chip.Read(ChipArea::Flash, 0x08000108, 1)[0]);
        }
    }
}

TEST_F(SerialNumbersTest, ANumberThatCannotBeWrittenIsRefusedBeforeAnythingIsTouched)
{
    NewChips(1);
    const std::string before = m_scratch.Read("boxes/VB0001.state");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* says;
    };
    // No length is given, so four bytes apply and 10000 is one digit too many. At 0x08007FFE the
    // number starts inside the Flash but its last two bytes fall outside, so the whole range must
    // be checked, not only the start.
    const Case cases[] = {
        {"five decimal digits in four bytes",
         Serial({"program", "--device", "QZ8N16", "--serial-format", "ascii-dec"}, "10000"),
         "does not fit in 4 bytes"},
        {"an address in no memory of the device",
         Serial({"program", "--device", "QZ8N16"}, "1", "0x20000000"),
         "lies in neither the Flash nor the EEPROM"},
        {"a number across the Flash's end",
         Serial({"program", "--device", "QZ8N16"}, "1", "0x08007FFE"),
         "lies in neither the Flash nor the EEPROM"},
        {"no program to write it", Serial({"verify", "--device", "QZ8N16"}, "1"),
         "--serial-address goes with program"},
        {"an unknown format",
         Serial({"program", "--device", "QZ8N16", "--serial-format", "bcd"}, "1"),
         "--serial-format takes le, be, ascii-dec or ascii-hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exit code 2 is for a request refused as such, unlike 1 for a box that failed and 3 for
        // no programmer. The cases can share one chip because none of them may change it.
        EXPECT_EQ(2, m_cli.Run(Boxes(1, c.arguments)));
        EXPECT_NE(std::string::npos, m_cli.Errors().find(c.says)) << m_cli.Errors();
        EXPECT_EQ(before, m_scratch.Read("boxes/VB0001.state"));
    }
    // No number was spent on them.
    if (wxFileExists(LogPath())) {
        EXPECT_TRUE(Serials().empty());
    }
}

// The runs spend nine numbers in a row: 500 written, 501 lost to the kill, 502 written, 503 to 505
// on three boxes at once, and 506 to 508 lost with their workers. A new run put in between moves
// all the later ones.
TEST_F(SerialNumbersTest, NoNumberIsHandedOutTwiceAcrossRunsAKillAndEveryBoxAtOnce)
{
    NewChips(3);
    // Flash bits only go from 1 to 0: each chip is erased before its number.
    const std::vector<std::string> program = {"--box",  "VB0001",   "erase", "program",
                                              "verify", "--device", "QZ8N16"};
    ASSERT_EQ(0, m_cli.Run(Boxes(3, Serial(program, "500")))) << m_cli.Errors();
    EXPECT_EQ(500u, ChipNumber("VB0001"));
    {
        // Killed between the log and the chip: the number is spent, the chip
        // untouched.
        const ScopedEnvironment kill("VELKPROG_TEST_KILL_AFTER_SERIAL", "1");
        // With a single box the kill ends the command itself, so the code is 128 + 9 = 137. With
        // all boxes, further down, it ends only the workers and the command goes on to return 1.
        EXPECT_EQ(128 + SIGKILL, m_cli.Run(Boxes(3, Serial(program, "500"))));
    }
    EXPECT_EQ(500u, ChipNumber("VB0001"));
    ASSERT_EQ(0, m_cli.Run(Boxes(3, Serial(program, "500")))) << m_cli.Errors();
    // The start is still given as 500, but it counts only for a log with no numbers yet; after
    // that the next one follows the highest spent, even if no chip ever got it.
    EXPECT_EQ(502u, ChipNumber("VB0001"));

    // Three boxes at once, each with a number of its own.
    ASSERT_EQ(0, m_cli.Run(Boxes(
                     3, Serial({"--box", "all", "erase", "program", "verify", "--device", "QZ8N16"},
                               "500"))))
        << m_cli.Errors();
    // Which box gets which number depends on their timing, so only the set is compared. A number
    // given twice would leave it with fewer than three.
    std::set<uint32_t> onChips;
    for (const char* serial : {"VB0001", "VB0002", "VB0003"})
        onChips.insert(ChipNumber(serial));
    EXPECT_EQ((std::set<uint32_t>{503, 504, 505}), onChips);

    {
        // Every worker killed alike: each box's failure is a result of its
        // own, and each number stays spent.
        const ScopedEnvironment kill("VELKPROG_TEST_KILL_AFTER_SERIAL", "1");
        // No erase is asked for here, as the workers die before they write to the chips.
        EXPECT_EQ(
            1, m_cli.Run(Boxes(
                   3, Serial({"--box", "all", "--json", "program", "--device", "QZ8N16"}, "500"))));
        const auto results = ByBox(m_cli.Output());
        ASSERT_EQ(3u, results.size()) << m_cli.Output();
        for (const auto& [box, boxResults] : results) {
            SCOPED_TRACE(box);
            EXPECT_FALSE(boxResults.back()["ok"].asBool());
            EXPECT_EQ("the worker for this box ended by signal 9",
                      boxResults.back()["message"].asString());
        }
    }
    // The log holds the lost workers' results too, one for each box.
    std::set<std::string> lostInLog;
    for (const TraceRecord& record : Records())
        if (record.message == "the worker for this box ended by signal 9" && !record.ok)
            lostInLog.insert(record.boxSerial);
    EXPECT_EQ((std::set<std::string>{"VB0001", "VB0002", "VB0003"}), lostInLog);

    const std::vector<SerialEntry> serials = Serials();
    ASSERT_EQ(9u, serials.size());
    // Relies on the log giving the numbers in ascending order, so index i stands for 500 + i.
    for (size_t i = 0; i < serials.size(); ++i) {
        SCOPED_TRACE(serials[i].number);
        EXPECT_EQ(500 + i, serials[i].number);
        // Index 1 is 501 and indexes 6 to 8 are 506 to 508. Nothing was left alive to settle them,
        // so they stay Allocated and are neither freed nor marked as failed.
        const bool killed = i == 1 || i >= 6;
        EXPECT_EQ(killed ? SerialState::Allocated : SerialState::Succeeded, serials[i].state);
    }
    // The box is logged together with the number before the chip is written, so even a lost number
    // can be traced to VB0001.
    EXPECT_EQ("VB0001", serials[1].boxSerial);
}

TEST_F(SerialNumbersTest, TheNumberOfABoxUnpluggedMidProgramIsSpentWithTheFailure)
{
    NewChips(4);
    const std::string hex = HexOf("image.hex", Pattern(8192, 6), kFlashBase);
    const ScopedEnvironment unplug("VELKPROG_TEST_UNPLUG", "VB0003:260");

    EXPECT_EQ(
        1, m_cli.Run(Boxes(
               4, Serial({"--box", "all", "program", "--device", "QZ8N16", "--flash", hex}, "1"))));

    const std::vector<SerialEntry> serials = Serials();
    ASSERT_EQ(4u, serials.size());
    std::set<std::string> boxes;
    for (const SerialEntry& entry : serials) {
        SCOPED_TRACE(entry.boxSerial);
        boxes.insert(entry.boxSerial);
        const bool unplugged = entry.boxSerial == "VB0003";
        // Unlike after a kill, the run lives on to see the box fail, so the number ends as Failed
        // and not as Allocated.
        EXPECT_EQ(unplugged ? SerialState::Failed : SerialState::Succeeded, entry.state);
        if (unplugged) {
            EXPECT_NE(std::string::npos, entry.message.find("program")) << entry.message;
        } else {
            // The boxes share out 1 to 4 in no fixed order, so each chip is compared with the
            // number the log gives for its own box.
            EXPECT_EQ(entry.number, ChipNumber(entry.boxSerial));
        }
    }
    // Together with the four entries above, this shows that no box took two numbers.
    EXPECT_EQ(4u, boxes.size());
}
