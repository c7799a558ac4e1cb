/*
 * Checks the report command of the built program against traceability logs written here through
 * the trace store. Each test sets up a scratch folder, fills or names a log, then runs a table of
 * command lines in a child process and compares exit code and text. The tables cover the counts
 * and yields in CSV and JSON, the refusals, and the choice between the log from the settings and
 * the one from --log-db.
 */
#include "../log/trace/KnownRuns.h"
#include "CliProcess.h"
#include "ScratchFolder.h"
#include "TraceStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A failed ASSERT returns from this helper only; the calling test goes on, with the failure
// recorded.
void WriteKnownLog(const std::string& location)
{
    std::string error;
    std::unique_ptr<TraceStore> store = OpenTraceStore(location, error);
    ASSERT_TRUE(store) << error;
    for (const TraceRecord& record : KnownLineRecords())
        ASSERT_TRUE(store->Append(record, error)) << error;
}

} // namespace

TEST(CliReport, CountsBoardsAndTheirYieldsPerStationBoxDeviceAndJob)
{
    ScratchFolder folder;
    const std::string db = folder.PathOf("trace.db").ToStdString();
    WriteKnownLog(db);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string output;
    };
    // Yields are rounded percentages of boards: 5 of 8 passed gives 62.5 and 3 of 8 at the first
    // pass gives 37.5. The groups overlap, so their rows need not add up to the total: the
    // stations have 4 + 5 = 9 boards against 8. With nothing in range the total row still appears,
    // and its yields are 0.0 rather than a division by zero.
    const Case cases[] = {
        {"the whole day",
         {"--log-db", db, "report", "--format", "csv"},
         "group,name,boards,passed,failed,first_pass,yield_percent,first_pass_yield_percent\r\n"
         "total,,8,5,3,3,62.5,37.5\r\n"
         "station,line-1,4,3,1,2,75.0,50.0\r\n"
         "station,line-2,5,3,2,2,60.0,40.0\r\n"
         "box,BOX-1,4,3,1,2,75.0,50.0\r\n"
         "box,BOX-2,4,2,2,2,50.0,50.0\r\n"
         "box,BOX-3,1,1,0,0,100.0,0.0\r\n"
         "device,VK16F001,1,1,0,0,100.0,0.0\r\n"
         "device,VK32F030,7,4,3,3,57.1,42.9\r\n"
         "job,,1,1,0,0,100.0,0.0\r\n"
         "job,board.pcf,7,4,3,3,57.1,42.9\r\n"},
        // From 08:10 on: the three runs of BOX-2's and BOX-3's board, and what
        // 103 had after that.
        {"since a time",
         {"--log-db", db, "report", "--since", "2026-12-18T08:10", "--format", "csv"},
         "group,name,boards,passed,failed,first_pass,yield_percent,first_pass_yield_percent\r\n"
         "total,,5,3,2,2,60.0,40.0\r\n"
         "station,line-1,1,1,0,1,100.0,100.0\r\n"
         "station,line-2,5,3,2,2,60.0,40.0\r\n"
         "box,BOX-1,1,1,0,1,100.0,100.0\r\n"
         "box,BOX-2,4,2,2,2,50.0,50.0\r\n"
         "box,BOX-3,1,1,0,0,100.0,0.0\r\n"
         "device,VK16F001,1,1,0,0,100.0,0.0\r\n"
         "device,VK32F030,4,2,2,2,50.0,50.0\r\n"
         "job,,1,1,0,0,100.0,0.0\r\n"
         "job,board.pcf,4,2,2,2,50.0,50.0\r\n"},
        {"nothing yet",
         {"--log-db", db, "report", "--since", "2027-01-01", "--json"},
         "{\n  \"rows\" : \n  [\n    {\n      \"boards\" : 0,\n      \"failed\" : 0,\n"
         "      \"firstPass\" : 0,\n      \"firstPassYieldPercent\" : 0.0,\n"
         "      \"group\" : \"total\",\n      \"name\" : \"\",\n      \"passed\" : 0,\n"
         "      \"yieldPercent\" : 0.0\n    }\n  ],\n  \"since\" : "
         "\"2027-01-01\"\n}\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CliProcess cli(folder.Path().ToStdString());
        EXPECT_EQ(cli.Run(test.arguments), 0) << cli.Errors();
        EXPECT_EQ(cli.Output(), test.output);
    }
}

TEST(CliReport, RefusesWhatItCannotRead)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int code;
        const char* error;
    };
    const Case cases[] = {
        {"a log that is not there",
         {"--log-db", folder.PathOf("none.db").ToStdString(), "report"},
         2,
         "no traceability log at"},
        {"a time that is none", {"report", "--since", "yesterday"}, 2, "--since"},
        {"a format it does not print", {"report", "--format", "hex"}, 2, "table, csv or json"},
        {"a server that is not there, its password hidden",
         {"--log-db", "postgresql://line:s3cret@/trace?host=/nonexistent-velk", "report"},
         2,
         "postgresql://line:***@/trace"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CliProcess cli(folder.Path().ToStdString());
        EXPECT_EQ(cli.Run(test.arguments), test.code);
        EXPECT_NE(cli.Errors().find(test.error), std::string::npos) << cli.Errors();
        // Checked for every row, though only the server row carries a password.
        EXPECT_EQ(cli.Errors().find("s3cret"), std::string::npos) << cli.Errors();
    }
}

// A station finds its log in the installation's settings when the command
// line names none; --log-db still wins.
TEST(CliReport, TheInstallationsSettingsNameTheLog)
{
    ScratchFolder folder;
    const std::string install = folder.PathOf("install/").ToStdString();
    std::filesystem::create_directories(install + "app");
    // The program is run from a copy, so that it reads the settings written beside it here and not
    // those of the build.
    std::filesystem::copy_file(VELK_CLI_PATH, install + "velkprog-cli");
    folder.Write("install/app/app.prog", "[Log]\nDatabase=line/trace.db\n");
    // The relative Database path is resolved against the app folder, where app.prog lies.
    WriteKnownLog(install + "app/line/trace.db");
    const std::string other = folder.PathOf("other.db").ToStdString();
    WriteKnownLog(other);
    std::string error;
    // One more passed board tells the two logs apart: the total goes from 8 to 9, passes from 5 to
    // 6 (66.7 %) and first passes from 3 to 4 (44.4 %). The serial number 200 makes it a board of
    // its own, not another run of a known one.
    TraceRecord extra = KnownLineRecords().front();
    extra.serialNumber = 200;
    ASSERT_TRUE(OpenTraceStore(other, error)->Append(extra, error)) << error;

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* total;
    };
    const Case cases[] = {
        {"the settings' log", {"report", "--format", "csv"}, "total,,8,5,3,3,62.5,37.5"},
        {"--log-db wins",
         {"--log-db", other, "report", "--format", "csv"},
         "total,,9,6,3,4,66.7,44.4"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CliProcess cli(folder.Path().ToStdString(), install + "velkprog-cli");
        EXPECT_EQ(cli.Run(test.arguments), 0) << cli.Errors();
        EXPECT_NE(cli.Output().find(test.total), std::string::npos) << cli.Output();
    }
}
