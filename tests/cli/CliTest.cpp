// The command line as a script uses it: the built executable as a child
// process against the virtual box, whose chip is kept in a state file between
// runs, so each run's effect on the chip can be read back here.

#include "CatalogueChipLayout.h"
#include "CliProcess.h"
#include "ScratchFolder.h"
#include "VirtualChipState.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <wx/filefn.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Start of the QZ8N16's Flash. The MR3210 of the interrupt tests has its Flash at 0 instead.
constexpr uint32_t kFlashBase = 0x08000000;

// Gives each test its own scratch folder, with one state file in it for the virtual box.
// GoogleTest builds a new fixture per test, so the chip carries over between the runs of one test
// but not from one test to the next.
class CliTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return m_scratch.PathOf(name).utf8_string();
    }

    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        return m_scratch.Write(name, std::string(bytes.begin(), bytes.end())).utf8_string();
    }

    // An Intel HEX file of the bytes at `base`, written by objcopy.
    std::string HexOf(const std::string& name, const std::vector<uint8_t>& bytes,
                      uint32_t base) const
    {
        // The raw bytes stay beside the result under the full name plus .bin: image.hex leaves
        // image.hex.bin, which does not collide with an image.bin a test writes itself.
        const std::string binary = WriteBytes(name + ".bin", bytes);
        const std::string hex = PathOf(name);
        char change[32];
        std::snprintf(change, sizeof change, "0x%08X", base);
        // A binary input starts at address 0, so the shift by `base` is also the final address.
        // EXPECT is used because ASSERT cannot return from a function with a result; after a
        // failure the path is still returned.
        EXPECT_EQ(0, RunShell("objcopy -I binary -O ihex --change-addresses " +
                              std::string(change) + " '" + binary + "' '" + hex + "'"));
        return hex;
    }

    std::string StatePath() const { return PathOf("box.state"); }

    // A snapshot of the state file, loaded anew on each call, so a result kept from before a run
    // does not show what that run did. A failed load fails the test and gives an empty optional.
    std::optional<VirtualChipState> State() const
    {
        std::string error;
        std::optional<VirtualChipState> state = LoadVirtualChipState(StatePath(), error);
        EXPECT_TRUE(state) << error;
        return state;
    }

    // A fast virtual box with its chip in the state file, then the arguments.
    std::vector<std::string> Fast(std::vector<std::string> arguments) const
    {
        // The box's options come before the caller's arguments, which may themselves begin with
        // options such as --json ahead of the command.
        std::vector<std::string> all = {"--virtual-state", StatePath(), "--virtual-delay", "0"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    // Has to be declared before m_cli: members are initialised in order of declaration, and m_cli
    // takes its folder from here.
    ScratchFolder m_scratch;
    CliProcess m_cli{m_scratch.Path().utf8_string()};
};

TEST_F(CliTest, ProgramsAndVerifiesAnImageAndReportsEachOperationInJson)
{
    // The 37 bytes past 4 KiB give the image an uneven end, so the byte counts below have to be
    // 4133 and not a size rounded up to whole blocks.
    const std::vector<uint8_t> image = Pattern(4096 + 37, 1);
    const std::string hex = HexOf("image.hex", image, kFlashBase);

    ASSERT_EQ(0, m_cli.Run(Fast({"--json", "erase", "program", "verify", "--device", "QZ8N16",
                                 "--flash", hex})))
        << m_cli.Errors();

    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    // One object per operation, in the order of the command line; the indexes below rely on it.
    ASSERT_EQ(3u, results.size()) << m_cli.Output();
    EXPECT_EQ("erase", results[0]["operation"].asString());
    EXPECT_EQ("program", results[1]["operation"].asString());
    EXPECT_EQ("verify", results[2]["operation"].asString());
    for (const Json::Value& result : results) {
        SCOPED_TRACE(result["operation"].asString());
        EXPECT_TRUE(result["ok"].asBool());
        // The time differs from run to run, so only its being a number is checked.
        EXPECT_TRUE(result["seconds"].isDouble() || result["seconds"].isIntegral());
    }
    EXPECT_EQ(image.size(), results[1]["bytes"].asUInt64());
    EXPECT_EQ("Flash: Successful to program.\n", results[1]["message"].asString());
    EXPECT_EQ("Flash: equal.\n", results[2]["message"].asString());
    EXPECT_EQ(image.size(), results[2]["bytes"].asUInt64());
    // Holds both for a null value and for a key that is left out, since jsoncpp gives null for a
    // missing member.
    EXPECT_TRUE(results[2]["firstDifference"].isNull());
    EXPECT_EQ(0u, results[2]["differingBytes"].asUInt64());
    // The log lines are the application's own, on standard error.
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Successful to connect target."));

    // The next run finds the chip as this one left it.
    const std::optional<VirtualChipState> state = State();
    ASSERT_TRUE(state);
    EXPECT_EQ(image, state->chip.Read(ChipArea::Flash, kFlashBase, image.size()));
    EXPECT_FALSE(state->inProgramMode);
}

TEST_F(CliTest, ReadBackToHexAndBinaryGivesTheProgrammedBytesThroughObjcopy)
{
    // The whole 32 KiB Flash of the QZ8N16, so the read-back is the image.
    const std::vector<uint8_t> image = Pattern(32 * 1024, 7);
    const std::string input = WriteBytes("image.bin", image);
    ASSERT_EQ(0, m_cli.Run(Fast({"program", "--device", "QZ8N16", "--flash",
                                 HexOf("image.hex", image, kFlashBase)})))
        << m_cli.Errors();

    const std::string hex = PathOf("read.hex");
    const std::string binary = PathOf("read.data");
    ASSERT_EQ(0, m_cli.Run(Fast({"--json", "read", "--device", "QZ8N16", "--area", "flash", hex})))
        << m_cli.Errors();
    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_TRUE(results[0]["ok"].asBool());
    EXPECT_EQ(image.size(), results[0]["bytes"].asUInt64());
    // No --area this time: the comparison with the input below also shows that Flash is what read
    // takes by default. The extension .data names no image format, hence --format.
    ASSERT_EQ(0, m_cli.Run(Fast({"read", "--format", "bin", "--device", "QZ8N16", binary})))
        << m_cli.Errors();

    // HEX to binary through objcopy is the input; the binary is the input;
    // HEX to HEX through objcopy is the same file.
    ASSERT_EQ(0, RunShell("objcopy -I ihex -O binary '" + hex + "' '" + PathOf("hex.bin") + "'"));
    ASSERT_EQ(0, RunShell("cmp '" + input + "' '" + PathOf("hex.bin") + "'"));
    ASSERT_EQ(
        0, RunShell("objcopy -I binary -O binary '" + binary + "' '" + PathOf("copy.bin") + "'"));
    ASSERT_EQ(0, RunShell("cmp '" + input + "' '" + PathOf("copy.bin") + "'"));
    ASSERT_EQ(0, RunShell("objcopy -I ihex -O ihex '" + hex + "' '" + PathOf("again.hex") + "'"));
    // Comparing the text and not just the data also fixes the layout: record lengths, their order
    // and the line ends have to be those objcopy writes.
    EXPECT_EQ(m_scratch.Read("read.hex"), m_scratch.Read("again.hex"));
}

TEST_F(CliTest, SRecordAndElfImagesProgramAndVerifyAndReadWritesTheSRecordsOfObjcopy)
{
    const std::vector<uint8_t> image = Pattern(32 * 1024, 3);
    const std::string binary = WriteBytes("image.bin", image);
    char base[16];
    std::snprintf(base, sizeof base, "0x%08X", kFlashBase);
    const std::string srec = PathOf("image.s19");
    const std::string elf = PathOf("image.elf");
    ASSERT_EQ(0, RunShell("objcopy -I binary -O srec --change-addresses " + std::string(base) +
                          " '" + binary + "' '" + srec + "'"));
    // ld puts a raw binary input into a .data section. The script moves the location counter to
    // 0x08000000 and gathers that section there, so the ELF carries the image at the Flash's
    // address.
    m_scratch.Write("flash.ld",
                    "SECTIONS { . = " + std::string(base) + "; .text : { *(.data) } }\n");
    ASSERT_EQ(0, RunShell("ld -m elf_i386 --oformat elf32-i386 -T '" + PathOf("flash.ld") +
                          "' -b binary '" + binary + "' -o '" + elf + "'"));

    ASSERT_EQ(0, m_cli.Run(Fast({"program", "--device", "QZ8N16", "--flash", srec})))
        << m_cli.Errors();
    // Programmed from the S-records and verified from the ELF: the result is equal only if both
    // readers give the same bytes at the same addresses.
    ASSERT_EQ(0, m_cli.Run(Fast({"--json", "verify", "--device", "QZ8N16", "--flash", elf})))
        << m_cli.Errors();
    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_EQ("Flash: equal.\n", results[0]["message"].asString());

    // Read to a name of no format, as S-records by --format; objcopy writes
    // the same bytes into the same path.
    const std::string read = PathOf("read.txt");
    ASSERT_EQ(0, m_cli.Run(Fast({"read", "--format", "srec", "--device", "QZ8N16", read})))
        << m_cli.Errors();
    // Has to be read now, because objcopy overwrites the same file further down. The path is
    // shared on purpose: objcopy puts the output file's name into the header record, and another
    // name would make the files differ.
    const std::string ours = m_scratch.Read("read.txt");
    // An ELF is only read: a read into one is refused before the box is asked.
    EXPECT_EQ(2, m_cli.Run(Fast({"read", "--device", "QZ8N16", PathOf("read.elf")})));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("ELF files are only read")) << m_cli.Errors();
    EXPECT_FALSE(wxFileExists(PathOf("read.elf")));
    // S3 records hold 32-bit addresses; 0x08000000 does not fit into the 24 bits of S2.
    ASSERT_EQ(0, RunShell("objcopy -I binary -O srec --srec-forceS3 --change-addresses " +
                          std::string(base) + " '" + binary + "' '" + read + "'"));
    EXPECT_EQ(ours, m_scratch.Read("read.txt"));
}

TEST_F(CliTest, ProtectAsksAndAProtectedChipRefusesTheRead)
{
    ASSERT_EQ(0, m_cli.Run(Fast({"erase", "--device", "QZ8N16"}))) << m_cli.Errors();
    // Without --yes the question is answered No: nothing is protected.
    EXPECT_EQ(1, m_cli.Run(Fast({"protect", "--device", "QZ8N16"})));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Answered No")) << m_cli.Errors();
    EXPECT_FALSE(State()->chip.IsProtected());

    ASSERT_EQ(0, m_cli.Run(Fast({"--yes", "protect", "--device", "QZ8N16"}))) << m_cli.Errors();
    EXPECT_TRUE(State()->chip.IsProtected());
    EXPECT_EQ(1, m_cli.Run(Fast({"read", "--device", "QZ8N16", PathOf("refused.hex")})));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Failed to read, the chip is encrypted."))
        << m_cli.Errors();
    // A refused read must not leave an empty or partial file that a script could take for an
    // image.
    EXPECT_FALSE(wxFileExists(m_scratch.PathOf("refused.hex")));

    // The protection that stops a read must not stop clear, or the chip could not be used again.
    EXPECT_EQ(0, m_cli.Run(Fast({"clear", "--device", "QZ8N16"}))) << m_cli.Errors();
}

TEST_F(CliTest, WriteByteThenReadByte)
{
    ASSERT_EQ(0, m_cli.Run(Fast({"erase", "--device", "QZ8N16"}))) << m_cli.Errors();
    // The value is hexadecimal even without a prefix: 5A is written as 0x5A, not rejected or read
    // as decimal.
    ASSERT_EQ(0, m_cli.Run(Fast({"write-byte", "--device", "QZ8N16", "--address", "0x08000100",
                                 "--value", "5A"})))
        << m_cli.Errors();
    ASSERT_EQ(0, m_cli.Run(Fast({"read-byte", "--device", "QZ8N16", "--address", "0x08000100"})))
        << m_cli.Errors();
    // Each start truncates the output files, so this is the text of read-byte alone.
    EXPECT_EQ("0x5A\n", m_cli.Output());
    EXPECT_EQ(std::vector<uint8_t>{0x5A}, State()->chip.Read(ChipArea::Flash, 0x08000100, 1));
}

TEST_F(CliTest, VerifyOfAChangedImageNamesTheFirstDifferingAddress)
{
    std::vector<uint8_t> image = Pattern(2048, 2);
    ASSERT_EQ(0, m_cli.Run(Fast({"program", "--device", "QZ8N16", "--flash",
                                 HexOf("image.hex", image, kFlashBase)})))
        << m_cli.Errors();
    // Flipping a bit makes sure the byte differs whatever the pattern holds there. Offset 0x123
    // gives the expected first address 0x08000123; 0x7FF is the last byte of the 2048, so the
    // count of 2 also shows that the comparison runs to the end and does not stop at the first
    // difference.
    image[0x123] ^= 0x01;
    image[0x7FF] ^= 0x80;

    // A finding of unequal is a failed operation, exit code 1; the JSON line is still printed.
    EXPECT_EQ(1, m_cli.Run(Fast({"--json", "verify", "--device", "QZ8N16", "--flash",
                                 HexOf("changed.hex", image, kFlashBase)})));

    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_FALSE(results[0]["ok"].asBool());
    EXPECT_EQ("Flash: unequal.\n", results[0]["message"].asString());
    EXPECT_EQ("0x08000123", results[0]["firstDifference"].asString());
    EXPECT_EQ(2u, results[0]["differingBytes"].asUInt64());
    EXPECT_NE(std::string::npos, m_cli.Errors().find("First difference at 0x08000123"))
        << m_cli.Errors();
}

TEST_F(CliTest, UnusableInputExitsTwoWithAClearMessageAndTouchesNothing)
{
    const std::string good = HexOf("good.hex", Pattern(256, 3), kFlashBase);
    ASSERT_EQ(0, m_cli.Run(Fast({"program", "--device", "QZ8N16", "--flash", good})));
    // Taken after a successful program, so there is a chip with contents that a wrongly accepted
    // command could change.
    const std::string stateBefore = m_scratch.Read("box.state");
    // The record is well formed up to its end: count 0x10, address 0, type 00 and 16 data bytes.
    // ZZ stands in the place of the checksum and is not hexadecimal.
    const std::string malformed =
        m_scratch.Write("bad.hex", ":10000000000102030405060708090A0B0C0D0E0FZZ\n:00000001FF\n")
            .utf8_string();

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each message is a fragment that has to appear on standard error. BROWNOUT is an option the
    // device has, so that row is refused for its label and not for an unknown option.
    const Case cases[] = {
        {"a missing image",
         {"program", "--device", "QZ8N16", "--flash", PathOf("absent.hex")},
         "does not exist"},
        {"a missing job", {"program", "--job", PathOf("absent.pcf")}, "does not exist"},
        {"a malformed HEX",
         {"program", "--device", "QZ8N16", "--flash", malformed},
         "cannot be used"},
        {"an unknown device", {"erase", "--device", "NOPE42"}, "unknown device \"NOPE42\""},
        {"an unknown option value",
         {"program", "--device", "QZ8N16", "--options", "BROWNOUT=3.3 V"},
         "has no choice \"3.3 V\""},
        {"an unknown command", {"flash-it", "--device", "QZ8N16"}, "unknown command"},
        {"an operation without a job", {"program"}, "needs --job FILE or --device NAME"},
        {"a missing firmware file", {"firmware", "--file", PathOf("absent.hex")}, "does not exist"},
        {"a read without a file", {"read", "--device", "QZ8N16"}, "read needs the file"},
        {"an unknown NVR area",
         {"read", "--device", "QZ8N16", "--area", "nvr:NVR9", PathOf("n.bin")},
         "no NVR area \"NVR9\""},
        {"an unknown area",
         {"read", "--device", "QZ8N16", "--area", "ram", PathOf("n.bin")},
         "--area takes flash, eeprom, nvr:NAME or options"},
        {"auto with nothing to do on a board",
         {"auto", "--device", "QZ8N16"},
         "auto needs the operations each board gets"},
        {"a count of no boards",
         {"auto", "program", "--device", "QZ8N16", "--count", "0"},
         "--count takes a number of boards"},
        {"a count for another command",
         {"program", "--device", "QZ8N16", "--count", "2"},
         "--count goes with auto"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Fast names a virtual box, so one could be opened; the code has to be 2 for bad usage and
        // not 3 for a missing programmer.
        EXPECT_EQ(2, m_cli.Run(Fast(row.arguments)));
        EXPECT_NE(std::string::npos, m_cli.Errors().find(row.message)) << m_cli.Errors();
        // The box was never asked anything, and the chip is as it was.
        EXPECT_EQ(std::string::npos, m_cli.Errors().find("connect target")) << m_cli.Errors();
        // The state file is compared as a whole, so a change in any field it stores would show,
        // not only one in the Flash.
        EXPECT_EQ(stateBefore, m_scratch.Read("box.state"));
    }
}

TEST_F(CliTest, OptionsTakeALabelADecimalIndexOrAHexadecimalByte)
{
    // One value in each notation. The label Loader is stored as 0x01, the index 2 as 0x02 and the
    // byte 0x5A as itself, in three consecutive bytes from 0x08180002.
    ASSERT_EQ(0, m_cli.Run(Fast({"program", "verify", "--device", "QZ8N16", "--options",
                                 "BOOT_SEL=Loader", "BROWNOUT=2", "WATCHDOG=0x5A"})))
        << m_cli.Errors();

    const std::optional<VirtualChipState> state = State();
    ASSERT_TRUE(state);
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x5A}),
              state->chip.Read(ChipArea::Options, 0x08180002, 3));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Options: equal.")) << m_cli.Errors();
}

TEST_F(CliTest, ListAndIdentifyReportTheVirtualBoxOnStandardOutput)
{
    // The scratch folder is new and no run came before, so there is no state file yet: the QZ8N16
    // shown here is the chip the box holds when nothing names another.
    ASSERT_EQ(0, m_cli.Run(Fast({"list"}))) << m_cli.Errors();
    EXPECT_EQ("VB0001\tQZ8N16\tvirtual:programmer-box\tcan be opened\n", m_cli.Output());
    ASSERT_EQ(0, m_cli.Run(Fast({"identify"}))) << m_cli.Errors();
    EXPECT_EQ("Target: QZ8N16\nDevice: QZ8N16\nProgrammer: version 1.0.0.3, model 2.0.0.1\n",
              m_cli.Output());
    // A box without a kept chip holds the device the command line names.
    ASSERT_EQ(0, m_cli.Run({"--virtual-state", PathOf("other.state"), "--virtual-delay", "0",
                            "identify", "--device", "MR3210"}))
        << m_cli.Errors();
    // Position 0 means the output starts with this text; the programmer's line after it is left
    // open.
    EXPECT_EQ(0u, m_cli.Output().find("Target: MR3210\nDevice: MR3210\n")) << m_cli.Output();
}

TEST_F(CliTest, AJobNamedWithoutAFolderComesFromTheInstallation)
{
    // No file of that name is put into the scratch folder; the job comes from app/config beside
    // the executable.
    ASSERT_EQ(0,
              m_cli.Run(Fast({"--json", "erase", "program", "verify", "--job", "qz8n16-demo.pcf"})))
        << m_cli.Errors();
    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    // Verify gives a single result for the whole job, with one line of message per memory it
    // compared, so there are three objects and not four.
    ASSERT_EQ(3u, results.size()) << m_cli.Output();
    // The job selects Flash and EEPROM.
    EXPECT_EQ("Flash: equal.\nEEProm: equal.\n", results[2]["message"].asString());
    const std::optional<VirtualChipState> state = State();
    ASSERT_TRUE(state);
    // The first bytes of the job's EEPROM data, read from the chip itself to show that the second
    // memory was written as well.
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x11, 0x12}),
              state->chip.Read(ChipArea::Eeprom, 0x08100000, 3));
}

TEST_F(CliTest, DownloadTheJobAndUpdateTheFirmware)
{
    ASSERT_EQ(0, m_cli.Run(Fast({"--json", "download", "--job", "qz8n16-demo.pcf"})))
        << m_cli.Errors();
    const std::vector<Json::Value> download = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, download.size()) << m_cli.Output();
    EXPECT_EQ("Successful to download datas.", download[0]["message"].asString());
    // The Flash and EEPROM packages the box stored, counted as they went.
    EXPECT_GT(download[0]["bytes"].asUInt64(), 0u) << m_cli.Output();

    // The virtual box is the model 2.0.0.1 and comes back from an update as
    // 1.0.0.4.
    const std::string firmware = HexOf("2.0.0.1-1.0.0.4.hex", Pattern(4096, 9), kFlashBase);
    ASSERT_EQ(0, m_cli.Run(Fast({"--json", "firmware", "--file", firmware}))) << m_cli.Errors();
    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_TRUE(results[0]["ok"].asBool());
    EXPECT_EQ("Firmware updated to version 1.0.0.4.", results[0]["message"].asString());
    // The box's count comes out above the 4096 bytes of the image, hence a lower bound and not an
    // equality.
    EXPECT_GT(State()->firmwareBytes, 4096u);

    // The box keeps the firmware it took: a later run still reports it.
    ASSERT_EQ(0, m_cli.Run(Fast({"identify"}))) << m_cli.Errors();
    EXPECT_NE(std::string::npos, m_cli.Output().find("version 1.0.0.4")) << m_cli.Output();
}

TEST_F(CliTest, FirmwareForAnotherModelOrOfNoNamedModelIsNeverSent)
{
    struct Case {
        const char* what;
        const char* name;
        int exit;
        const char* message;
    };
    const Case cases[] = {
        {"no model in the name", "firmware.hex", 2,
         "does not say the programmer model and the firmware version"},
        {"another model whose version holds this model's text", "3.0.0.1-2.0.0.1.hex", 1,
         "is made for the model 3.0.0.1; this programmer is the model 2.0.0.1; nothing was "
         "sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string firmware = HexOf(c.name, Pattern(256, 3), kFlashBase);
        EXPECT_EQ(c.exit, m_cli.Run(Fast({"firmware", "--file", firmware})));
        EXPECT_NE(std::string::npos, m_cli.Errors().find(c.message)) << m_cli.Errors();
        if (c.exit == 2) {
            // Refused before the box was asked anything.
            EXPECT_EQ(std::string::npos, m_cli.Errors().find("connect target")) << m_cli.Errors();
        } else {
            const std::optional<VirtualChipState> state = State();
            ASSERT_TRUE(state);
            EXPECT_EQ(0u, state->firmwareBytes) << "no piece reached the box";
        }
    }
}

TEST_F(CliTest, EraseTakesTheNvrSectorsNamed)
{
    // The sample device's EEPROM: NVR0..NVR3 at 0x08100000 + n * 0x200, all
    // written with zeros first.
    constexpr uint32_t kNvr = 0x08100000;
    // Zeros, because an erased byte reads 0xFF: 4 * 0x200 = 2048 bytes fill the four sectors, and
    // each erased one then stands out.
    const std::string zeros = HexOf("zeros.hex", std::vector<uint8_t>(4 * 0x200, 0), kNvr);
    ASSERT_EQ(0, m_cli.Run(Fast({"program", "--device", "QZ8N16", "--eeprom", zeros})))
        << m_cli.Errors();
    ASSERT_EQ(0, m_cli.Run(Fast({"erase", "--device", "QZ8N16", "--sectors", "NVR1,NVR3"})))
        << m_cli.Errors();
    const uint8_t expected[] = {0x00, 0xFF, 0x00, 0xFF};
    // The first byte stands for its sector: NVR1 is read at 0x08100200 and NVR3 at 0x08100600,
    // both erased, while their neighbours keep the zeros.
    for (uint32_t sector = 0; sector < 4; ++sector)
        EXPECT_EQ(expected[sector],
                  State()->chip.Read(ChipArea::Eeprom, kNvr + sector * 0x200, 1)[0])
            << "NVR" << sector;

    // Names the device lacks, or no EEPROM to erase them in: usage errors,
    // before the box is touched.
    struct Refusal {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Refusal refusals[] = {
        {{"erase", "--device", "QZ8N16", "--sectors", "NVR1,NVR9"}, "NVR9"},
        {{"erase", "--device", "QZ8N16", "--memory", "flash", "--sectors", "NVR1"}, "--memory"},
        {{"program", "--device", "QZ8N16", "--sectors", "NVR1"}, "--sectors goes with erase"},
    };
    // The demo job, set to erase sectors: which ones has to be said.
    const std::string cli = VELK_CLI_PATH;
    // The installation's folder is the executable's path up to its last slash.
    std::ifstream demo(cli.substr(0, cli.rfind('/')) + "/app/config/qz8n16-demo.pcf");
    std::string job((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    const size_t erase = job.find("\"EraseType\" : 1");
    // Guards the replacement below, which would throw at npos. The search is for the exact text,
    // spaces included, so a demo job formatted in another way stops the test here.
    ASSERT_NE(std::string::npos, erase);
    // 15 is the length of the text found, from the opening quote to the digit.
    job.replace(erase, 15, "\"EraseType\" : 2");
    const std::string sectorJob = m_scratch.Write("sectors.pcf", job).utf8_string();
    EXPECT_EQ(2, m_cli.Run(Fast({"erase", "--job", sectorJob})));
    EXPECT_NE(std::string::npos, m_cli.Errors().find("--sectors")) << m_cli.Errors();

    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(2, m_cli.Run(Fast(refusal.arguments))) << refusal.says;
        EXPECT_NE(std::string::npos, m_cli.Errors().find(refusal.says)) << m_cli.Errors();
    }
    // NVR0 is in none of the refused lists. Its zero shows that no refused command fell back to
    // erasing the whole EEPROM.
    EXPECT_EQ(0x00, State()->chip.Read(ChipArea::Eeprom, kNvr, 1)[0]);
}

TEST_F(CliTest, NoProgrammerExitsThreeWithTheHint)
{
    // No --virtual: the real USB, where this machine has no box.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"identify"}, {"erase"}, {"auto", "program"}}) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> arguments = command;
        // Without a device, erase and auto would end with 2 for a missing job before the USB is
        // tried.
        arguments.insert(arguments.end(), {"--device", "QZ8N16"});
        EXPECT_EQ(3, m_cli.Run(arguments));
        EXPECT_NE(std::string::npos, m_cli.Errors().find("Failed to Connect USB."))
            << m_cli.Errors();
        EXPECT_NE(std::string::npos, m_cli.Errors().find("0483:E75E")) << m_cli.Errors();
    }
    // list needs no device, and finding no box is an error for it too, not an empty list with exit
    // code 0.
    EXPECT_EQ(3, m_cli.Run({"list"}));
}

// Prepares a transfer long enough to be interrupted. SetUp puts a large blank chip into the state
// file and an image of the same size beside it; StartLargeProgram returns while the child is still
// programming, and the test then signals it and waits.
class CliInterruptTest : public CliTest {
protected:
    static constexpr uint32_t kLargeFlash = 1024 * 1024;

    // The catalogue's MR3210, with 1 MiB of Flash at 0, in the box.
    void SetUp() override
    {
        const VirtualChipLayout layout = CatalogueChipLayout("MR3210");
        // The tests address the chip by these two values, the start at 0 and the end at 1 MiB, so
        // a change in the catalogue has to show here and not as a puzzling mismatch later.
        ASSERT_EQ(kLargeFlash, layout.flash.size);
        ASSERT_EQ(0u, layout.flash.address);
        std::string error;
        // Saved before the first run, so the box finds this chip. It is blank, and the part a
        // stopped run did not reach still reads 0xFF.
        ASSERT_TRUE(
            SaveVirtualChipState({VirtualChip(layout), false, 0, std::nullopt}, StatePath(), error))
            << error;
        m_image = Pattern(kLargeFlash, 4);
        m_imagePath = WriteBytes("large.bin", m_image);
    }

    // Starts a program of the 1 MiB image with the box taking `delay`
    // milliseconds per report, and waits until its blocks are going out.
    void StartLargeProgram(const char* delay)
    {
        // Fast is not used, because its delay of 0 would leave too little time to interrupt.
        ASSERT_TRUE(m_cli.Start({"--virtual-state", StatePath(), "--virtual-delay", delay, "--json",
                                 "program", "--device", "MR3210", "--flash", m_imagePath}));
        // Standard error is polled from its file while the child runs. The deadline keeps a child
        // that never connects from hanging the test; the loop then just ends, and the checks of
        // the calling test report it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_cli.Errors().find("Successful to connect target.") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The connection is reported before the data goes out. The pause lets some blocks through,
        // which the check for a byte count above 0 depends on.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    std::vector<uint8_t> m_image;
    std::string m_imagePath;
};

TEST_F(CliInterruptTest, CtrlCStopsAfterTheCurrentBlockAndLeavesProgramMode)
{
    StartLargeProgram("1"); // USB full-speed pace
    m_cli.Signal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    // 128 + 2 for SIGINT. Wait gives the same 130 whether the program exits with it or is killed
    // by the signal, so the checks of the state and the JSON line below are what prove an orderly
    // stop.
    EXPECT_EQ(130, m_cli.Wait()) << m_cli.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));

    const std::optional<VirtualChipState> state = State();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->inProgramMode);
    // Stopped part of the way: the start is written, the end is not.
    EXPECT_EQ(std::vector<uint8_t>(m_image.begin(), m_image.begin() + 64),
              state->chip.Read(ChipArea::Flash, 0, 64));
    // The last 64 bytes still read as erased. Together with the written start this rules out both
    // a run that finished and one that never began.
    EXPECT_EQ(std::vector<uint8_t>(64, 0xFF),
              state->chip.Read(ChipArea::Flash, kLargeFlash - 64, 64));
    const std::vector<Json::Value> results = JsonLines(m_cli.Output());
    // An interrupted operation still reports itself: one object, not ok, with the bytes that went
    // out before the stop.
    ASSERT_EQ(1u, results.size()) << m_cli.Output();
    EXPECT_EQ("program", results[0]["operation"].asString());
    EXPECT_FALSE(results[0]["ok"].asBool());
    EXPECT_GT(results[0]["bytes"].asUInt64(), 0u);
}

TEST_F(CliInterruptTest, CtrlCLetsAFirmwareTransferThatHasBegunFinish)
{
    // 64 KiB at USB full-speed pace: about four seconds of pieces.
    const std::string firmware = HexOf("2.0.0.1-1.0.0.4.hex", Pattern(64 * 1024, 10), kFlashBase);
    // No --virtual-delay here, so the box keeps its own pace. With a delay of 0 the transfer could
    // be over before the signal arrives.
    ASSERT_TRUE(m_cli.Start({"--virtual-state", StatePath(), "firmware", "--file", firmware}));
    // The box's model is asked first; Ctrl-C once a tenth of the pieces went.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The percentage is padded to three places, hence the two spaces. Waiting for it makes sure
    // that pieces are already on their way, since a signal sent earlier would test another case.
    while (m_cli.Errors().find("firmware:  10%") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_cli.Signal(SIGINT);

    // The exit code still tells of the interruption, although the update itself was carried
    // through.
    EXPECT_EQ(130, m_cli.Wait());
    EXPECT_NE(std::string::npos,
              m_cli.Errors().find(
                  "The programmer's firmware update is finished before the program ends."))
        << m_cli.Errors();
    // The whole image reached the box, not the part sent before Ctrl-C.
    EXPECT_GT(State()->firmwareBytes, 64u * 1024);
}

TEST_F(CliInterruptTest, ASecondCtrlCWithinASecondEndsAtOnce)
{
    // A slow box: finishing the block and leaving program mode take about
    // half a second, so the second Ctrl-C comes while the first is honoured.
    StartLargeProgram("60");
    m_cli.Signal(SIGINT);
    // The pause keeps the signals apart: a SIGINT sent while another is pending is merged with it,
    // and the program would see only one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m_cli.Signal(SIGINT);
    // The same code as for an orderly stop, so a script need not tell the two apart; the messages
    // below do.
    EXPECT_EQ(130, m_cli.Wait());
    EXPECT_NE(std::string::npos, m_cli.Errors().find("Stopped at once.")) << m_cli.Errors();
    // It did not wait for the orderly stop.
    EXPECT_EQ(std::string::npos, m_cli.Errors().find("Interrupted:")) << m_cli.Errors();
}

} // namespace
