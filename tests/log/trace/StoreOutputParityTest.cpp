/*
 * Fills two stores with the same records through TraceStore, then runs the command-line program as
 * a separate process against each location and compares the two texts byte for byte. Both stores
 * must be filled before the first listing, since the listings just read what is there.
 */
#include "KnownRuns.h"
#include "PgTestServer.h"
#include "ShellCommand.h"
#include "TraceFixtures.h"

namespace {

std::string CliOutput(const std::string& arguments, int& status)
{
    // Standard error is folded into the text, so a failing run shows its reason in the assertion
    // message.
    return ShellOutput(std::string(VELK_CLI_PATH) + " " + arguments + " 2>&1", status);
}

} // namespace

// The same runs logged to a file and to a server read back the same through
// every listing the command line prints.
TEST(StoreOutputParity, LogAndReportPrintTheSameFromAFileAndAServer)
{
    ScratchFolder folder;
    const std::string locations[] = {TraceDbPath(folder), FreshPgDatabase("velk_parity")};
    // The store goes out of scope at the end of each pass, so it is closed before the program
    // opens the same location.
    for (const std::string& location : locations) {
        std::unique_ptr<TraceStore> store = OpenOrFail(location);
        ASSERT_TRUE(store);
        std::string error;
        for (const TraceRecord& record : KnownLineRecords())
            ASSERT_TRUE(store->Append(record, error)) << error;
    }
    const char* const listings[] = {
        "log",
        "log --format csv",
        "log --format json",
        "log --box BOX-2 --since 2026-12-18T08:12",
        "log --serial 103 --format csv",
        "report",
        "report --format csv",
        "report --format json --since 2026-12-18T08:05",
    };
    for (const char* listing : listings) {
        SCOPED_TRACE(listing);
        int fileStatus = 0;
        int serverStatus = 0;
        const std::string fromFile =
            CliOutput("--log-db '" + locations[0] + "' " + listing, fileStatus);
        const std::string fromServer =
            CliOutput("--log-db '" + locations[1] + "' " + listing, serverStatus);
        EXPECT_EQ(fileStatus, 0) << fromFile;
        EXPECT_EQ(serverStatus, 0) << fromServer;
        // Two empty listings would also be equal; a box serial in the text proves that records
        // were printed.
        EXPECT_NE(fromFile.find("BOX-"), std::string::npos) << fromFile;
        EXPECT_EQ(fromFile, fromServer);
    }
}
