// The command line's traceability log: every operation a run reports is a
// record in the log, and `velkprog-cli log` answers from it.

#include "CliProcess.h"
#include "ImageDigest.h"
#include "ScratchFolder.h"
#include "TraceStore.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>

namespace {

// Runs the command line as a child process in a scratch folder and checks its exit status, its two
// output streams and the files it leaves behind. The fixture writes a small Flash image, runs
// commands on a virtual box whose state lives in the same folder, then asks the `log` command what
// was recorded and parses the JSON answer. The last test fills a log through the store interface
// instead, so that it can leave a serial number unfinished. Malformed JSON is a non-fatal failure
// that shows the text, and the checks after it still run.
Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors))
        << text << errors;
    return value;
}

class CliTraceTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return m_scratch.PathOf(name).utf8_string();
    }

    // Four KiB at the start of the sample chip's Flash, as Intel HEX.
    std::string FlashImage()
    {
        std::ostringstream hex;
        // An extended linear address record: its data 0800 puts the rows that follow at 0x08000000
        // and up. The checksum is 0x100 - (02 + 04 + 08) = 0xF2.
        hex << ":020000040800F2\n";
        // 256 rows of 16 bytes make 4096 bytes. The last row starts at 0x0FF0, so the 16-bit row
        // address does not overflow and one address record is enough.
        for (unsigned line = 0; line < 256; ++line) {
            // A row takes 44 characters with its line end (1 + 2 + 4 + 2 + 32 + 2 + 1), plus the
            // terminator.
            char record[64];
            unsigned sum = 16 + ((line * 16) >> 8) + ((line * 16) & 0xFF);
            std::string data;
            for (unsigned i = 0; i < 16; ++i) {
                const unsigned byte = (line * 7 + i * 13) & 0xFF;
                char two[3];
                std::snprintf(two, sizeof two, "%02X", byte);
                data += two;
                sum += byte;
            }
            // The checksum is the two's complement of the sum's low byte. Row 0 sums to 16 + 1560
            // = 0x628, so it ends in 0x100 - 0x28 = 0xD8. The outer mask turns 0x100 into 00 when
            // the low byte is zero.
            std::snprintf(record, sizeof record, ":10%04X00%s%02X\n", line * 16, data.c_str(),
                          (0x100 - (sum & 0xFF)) & 0xFF);
            hex << record;
        }
        hex << ":00000001FF\n";
        return m_scratch.Write("image.hex", hex.str()).utf8_string();
    }

    // The default log of the child processes: the scratch folder is their
    // data folder.
    std::string DefaultLog() const { return PathOf("data/velkprog/trace.db"); }

    // The virtual box with its chip kept in the folder, at `delay` ms a report.
    std::vector<std::string> Fast(std::vector<std::string> arguments, const char* delay = "0") const
    {
        std::vector<std::string> all = {"--virtual-state", PathOf("box.state"), "--virtual-delay",
                                        delay};
        // The box options come first and the caller's arguments after them, so a caller can still
        // put options such as --station or --log-db before the command word.
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    // Must stay declared before m_cli, whose initializer reads this folder's path.
    ScratchFolder m_scratch;
    CliProcess m_cli{m_scratch.Path().utf8_string()};
};

} // namespace

// One run with two operations has to leave two records, in the order the operations were given.
TEST_F(CliTraceTest, ProgramAppendsARecordThatTheLogCommandShows)
{
    const std::string image = FlashImage();
    // A delay of 1 ms a report makes the operations take time, which the check for `seconds` above
    // zero relies on.
    ASSERT_EQ(0, m_cli.Run(Fast({"--station", "line-3", "program", "verify", "--device", "QZ8N16",
                                 "--flash", image},
                                "1")))
        << m_cli.Errors();

    ASSERT_EQ(0, m_cli.Run({"log", "--format", "json"})) << m_cli.Errors();
    const Json::Value answer = ParseJson(m_cli.Output());
    const Json::Value& records = answer["records"];
    // Fatal on purpose: the loop below indexes two arrays of two entries by record number.
    ASSERT_EQ(2u, records.size()) << m_cli.Output();
    std::string digest;
    std::string error;
    // The expected digest comes from the program's own ImageDigest, so this shows that the log
    // carries that digest for the file, not that the digest itself is right.
    ASSERT_TRUE(ImageDigest(image, digest, error)) << error;
    const char* const operations[] = {"program", "verify"};
    const char* const messages[] = {"Flash: Successful to program.\n", "Flash: equal.\n"};
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
        const Json::Value& record = records[i];
        SCOPED_TRACE(operations[i]);
        EXPECT_EQ(operations[i], record["operation"].asString());
        EXPECT_TRUE(record["ok"].asBool());
        EXPECT_EQ(messages[i], record["message"].asString());
        EXPECT_EQ("line-3", record["station"].asString());
        EXPECT_EQ("QZ8N16", record["device"].asString());
        EXPECT_EQ("QZ8N16", record["target"].asString());
        // The virtual box's USB serial number.
        EXPECT_EQ("VB0001", record["box"].asString());
        // JsonCpp also yields null for an absent member, so this holds whether the field is null
        // or left out.
        EXPECT_TRUE(record["serial"].isNull());
        EXPECT_GT(record["seconds"].asDouble(), 0.0);
        ASSERT_EQ(1u, record["images"].size());
        EXPECT_EQ("Flash", record["images"][0]["memory"].asString());
        EXPECT_EQ(image, record["images"][0]["file"].asString());
        EXPECT_EQ(digest, record["images"][0]["sha256"].asString());
        // Milliseconds, in UTC.
        EXPECT_EQ(24u, record["time"].asString().size()) << record["time"].asString();
        EXPECT_EQ('Z', record["time"].asString().back());
    }
    EXPECT_TRUE(answer["serials"].empty());

    // Table and CSV carry the same records; a later start time none.
    ASSERT_EQ(0, m_cli.Run({"log"}));
    // rfind with position 0 can match at the very start only, so this is a test for a prefix.
    EXPECT_EQ(0u, m_cli.Output().rfind("TIME  ", 0)) << m_cli.Output();
    EXPECT_NE(std::string::npos, m_cli.Output().find("2 record(s)."));
    ASSERT_EQ(0, m_cli.Run({"log", "--format", "csv"}));
    // Pins the order of neighbouring columns, including the two that stay empty in this run. The
    // fragment begins after the time and ends with the result, so it needs no value that changes
    // from run to run.
    EXPECT_NE(std::string::npos, m_cli.Output().find(",line-3,VB0001,,QZ8N16,QZ8N16,,Flash " +
                                                     image + " sha256:" + digest + ",program,ok,"))
        << m_cli.Output();
    // Here --json stands before the command instead of --format after it. A filter that matches
    // nothing is still a success with an empty list.
    ASSERT_EQ(0, m_cli.Run({"--json", "log", "--since", "2999-01-01"}));
    EXPECT_TRUE(ParseJson(m_cli.Output())["records"].empty());
}

TEST_F(CliTraceTest, ALogThatCannotBeUsedStopsTheRunBeforeTheBoxIsTouched)
{
    const std::string image = FlashImage();
    // A plain file in the place of a parent folder makes creating the folder fail.
    const std::string notAFolder = m_scratch.Write("plain-file", "x").utf8_string();
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* message;
    };
    // The first three cases would start a run on the box, the other four only ask the log. The
    // second names a valid HEX image as the log, so the image itself gives no reason to fail. In
    // the third, a host that begins with a slash means a socket folder to PostgreSQL's client
    // library, so no network is involved.
    const Case cases[] = {
        {"a folder that cannot be made",
         Fast({"--log-db", notAFolder + "/trace.db", "program", "--device", "QZ8N16", "--flash",
               image}),
         "cannot create the folder"},
        {"a file that is no database",
         Fast({"--log-db", image, "program", "--device", "QZ8N16", "--flash", image}),
         "file is not a database"},
        {"a server that cannot be reached",
         Fast({"--log-db", "postgresql:///trace?host=/nonexistent-velk", "identify"}),
         "cannot be reached"},
        {"log: no log there", {"--log-db", PathOf("absent.db"), "log"}, "no traceability log at"},
        {"log: a time that is none", {"log", "--since", "yesterday"}, "Not a time"},
        {"log: a format of another command",
         {"log", "--format", "hex"},
         "--format takes table, csv or json"},
        {"log: a serial that is no number", {"log", "--serial", "12a"}, "--serial takes a decimal"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(2, m_cli.Run(test.arguments));
        EXPECT_NE(std::string::npos, m_cli.Errors().find(test.message)) << m_cli.Errors();
        EXPECT_EQ(std::string::npos, m_cli.Errors().find("Successful to connect target."));
        // The cases share one scratch folder, so a state file left by one of them would fail the
        // later ones too.
        EXPECT_FALSE(std::ifstream(PathOf("box.state")).good());
    }
}

TEST_F(CliTraceTest, NoLogRecordsNothing)
{
    ASSERT_EQ(
        0, m_cli.Run(Fast({"--no-log", "program", "--device", "QZ8N16", "--flash", FlashImage()})))
        << m_cli.Errors();
    // The file must be absent altogether; an empty log would fail here as well.
    EXPECT_FALSE(std::ifstream(DefaultLog()).good());
}

TEST_F(CliTraceTest, LogAnswersByBoxAndSerialAndShowsSpentNumbers)
{
    const std::string db = PathOf("line.db");
    {
        std::string error;
        // The store lives inside this block and is released at its end, before the child processes
        // open the same file.
        std::unique_ptr<TraceStore> store = OpenTraceStore(db, error);
        ASSERT_TRUE(store) << error;
        for (const char* box : {"BOX-A", "BOX-B"}) {
            uint64_t serial = 0;
            // Three calls with {500, 1} hand out 500 to BOX-A, 501 to BOX-B and, after the loop,
            // 502 to BOX-A again.
            ASSERT_TRUE(store->AllocateSerial({500, 1}, {"line-1", box}, serial, error)) << error;
            TraceRecord record;
            record.time = "2026-12-18T05:00:00.000Z";
            record.boxSerial = box;
            record.operation = "program";
            record.ok = true;
            record.serialNumber = serial;
            ASSERT_TRUE(store->Append(record, error)) << error;
            ASSERT_TRUE(store->FinishSerial(serial, true, "", error)) << error;
        }
        // Taken by a run that never told its result.
        uint64_t lost = 0;
        // Neither Append nor FinishSerial follows, so 502 is a number without a record.
        ASSERT_TRUE(store->AllocateSerial({500, 1}, {"line-1", "BOX-A"}, lost, error)) << error;
    }
    struct Case {
        const char* what;
        std::vector<std::string> filter;
        std::vector<std::string> boxes; // of the records, in order
        std::vector<uint64_t> serials;  // the numbers listed
    };
    // The filters act on records and numbers alike. BOX-A has one record but two numbers, 500 and
    // 502, because the unfinished one still belongs to it. A number not in the log gives two empty
    // lists and exit status 0.
    const Case cases[] = {
        {"everything", {}, {"BOX-A", "BOX-B"}, {500, 501, 502}},
        {"one box", {"--box", "BOX-A"}, {"BOX-A"}, {500, 502}},
        {"one serial number", {"--serial", "501"}, {"BOX-B"}, {501}},
        {"a number never given", {"--serial", "9"}, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<std::string> arguments = {"--log-db", db, "log", "--format", "json"};
        arguments.insert(arguments.end(), test.filter.begin(), test.filter.end());
        ASSERT_EQ(0, m_cli.Run(arguments)) << m_cli.Errors();
        const Json::Value answer = ParseJson(m_cli.Output());
        std::vector<std::string> boxes;
        for (const Json::Value& record : answer["records"])
            boxes.push_back(record["box"].asString());
        // Comparing whole vectors checks the count and the order together.
        EXPECT_EQ(boxes, test.boxes);
        std::vector<uint64_t> serials;
        for (const Json::Value& serial : answer["serials"])
            serials.push_back(serial["serial"].asUInt64());
        EXPECT_EQ(serials, test.serials);
    }
    ASSERT_EQ(0, m_cli.Run({"--log-db", db, "log", "--serial", "502"}));
    EXPECT_NE(std::string::npos, m_cli.Output().find("502     spent, no result")) << m_cli.Output();
}
