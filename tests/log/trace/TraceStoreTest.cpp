/*
 * Exercises a trace store on a scratch database file through its public interface: records are
 * appended, then queried back and compared in content and order. It also opens locations that must
 * be refused, and reopens a database to see what was kept. Each test has its own scratch folder,
 * so row ids and record counts start afresh.
 */
#include "SqliteTraceStore.h"
#include "TraceFixtures.h"

#include <fstream>

namespace {

// Reduces an answer to its ids in the order given, so one comparison checks both which records
// matched and how they were sorted.
std::vector<int64_t> Ids(const std::vector<TraceRecord>& records)
{
    std::vector<int64_t> ids;
    for (const TraceRecord& record : records)
        ids.push_back(record.id);
    return ids;
}

} // namespace

TEST(TraceStore, RecordsComeBackWholeWithEveryImage)
{
    ScratchFolder folder;
    std::unique_ptr<TraceStore> store = OpenOrFail(TraceDbPath(folder));
    ASSERT_TRUE(store);
    TraceRecord written = MakeRecord("2026-12-18T05:07:12.345Z", "BOX-7", 42);
    written.images.push_back({"EEPROM", "data.bin", std::string(64, 'b')});
    written.ok = false;
    // The line break and the characters outside ASCII check that the message is stored as it is,
    // neither cut nor re-encoded.
    written.message = "Flash: Failed to Program.\nÜnicode ✓";
    std::string error;
    ASSERT_TRUE(store->Append(written, error)) << error;
    // A record with no images and no serial number keeps both empty.
    TraceRecord bare = MakeRecord("2026-12-18T05:08:00.000Z", "BOX-7", std::nullopt);
    bare.images.clear();
    ASSERT_TRUE(store->Append(bare, error)) << error;

    std::vector<TraceRecord> records;
    ASSERT_TRUE(store->Query(TraceFilter{}, records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    const TraceRecord& read = records[0];
    // The store assigns the id, so it is checked for being positive and not against the written
    // record.
    EXPECT_GT(read.id, 0);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.station, written.station);
    EXPECT_EQ(read.boxSerial, written.boxSerial);
    EXPECT_EQ(read.firmwareVersion, written.firmwareVersion);
    EXPECT_EQ(read.targetId, written.targetId);
    EXPECT_EQ(read.device, written.device);
    EXPECT_EQ(read.jobFile, written.jobFile);
    EXPECT_EQ(read.images, written.images);
    EXPECT_EQ(read.operation, written.operation);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, written.message);
    EXPECT_DOUBLE_EQ(read.durationSeconds, written.durationSeconds);
    EXPECT_EQ(read.serialNumber, written.serialNumber);
    EXPECT_TRUE(records[1].images.empty());
    EXPECT_FALSE(records[1].serialNumber);
}

TEST(TraceStore, QueriesAnswerByBoxSerialAndTime)
{
    ScratchFolder folder;
    std::unique_ptr<TraceStore> store = OpenOrFail(TraceDbPath(folder));
    ASSERT_TRUE(store);
    // Written out of time order: answers come oldest first all the same.
    const TraceRecord written[] = {
        MakeRecord("2026-12-18T09:00:00.000Z", "BOX-1", 101),          // id 1
        MakeRecord("2026-12-17T23:59:59.999Z", "BOX-2", 102),          // id 2
        MakeRecord("2026-12-18T10:30:00.000Z", "BOX-2", 103),          // id 3
        MakeRecord("2026-12-18T10:30:00.000Z", "BOX-1", std::nullopt), // id 4
        MakeRecord("2026-12-19T00:00:00.000Z", "BOX-1", 101),          // id 5: 101 again, a verify
    };
    std::string error;
    for (const TraceRecord& record : written)
        ASSERT_TRUE(store->Append(record, error)) << error;

    // The filter's values are, in order, the earliest time, the box serial and the serial number.
    // An empty text or nullopt leaves that condition out, and the conditions given must all hold.
    struct Case {
        const char* what;
        TraceFilter filter;
        std::vector<int64_t> ids;
    };
    // The time bounds fit plain text order: "2026-12-18T10:30" is a prefix of the time of ids 3
    // and 4 and so sorts before it, which lets them in. "2026-12-18T10:30:00.001" sorts after
    // "2026-12-18T10:30:00.000Z", so just id 5 is left. Ids 3 and 4 share one time and come back
    // in id order.
    const Case cases[] = {
        {"everything, oldest first", {}, {2, 1, 3, 4, 5}},
        {"one box", {"", "BOX-1", std::nullopt}, {1, 4, 5}},
        {"a box that never ran", {"", "BOX-9", std::nullopt}, {}},
        {"one serial number, every operation on it", {"", "", 101}, {1, 5}},
        {"a serial number never written", {"", "", 999}, {}},
        {"since a day", {"2026-12-18", "", std::nullopt}, {1, 3, 4, 5}},
        {"since a minute, the bound included", {"2026-12-18T10:30", "", std::nullopt}, {3, 4, 5}},
        {"since a millisecond", {"2026-12-18T10:30:00.001", "", std::nullopt}, {5}},
        {"box and time together", {"2026-12-18T10:00", "BOX-2", std::nullopt}, {3}},
        {"box and serial that do not meet", {"", "BOX-2", 101}, {}},
        {"a number beyond any store", {"", "", UINT64_MAX}, {}},
    };
    // The expected ids rely on a new database numbering its records from 1 in the order they were
    // appended.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<TraceRecord> records;
        ASSERT_TRUE(store->Query(test.filter, records, error)) << error;
        EXPECT_EQ(Ids(records), test.ids);
    }
}

TEST(TraceStore, OpeningExplainsWhatIsWrong)
{
    ScratchFolder folder;
    const std::string notDatabase = folder.Write("notes.db", std::string(4096, 'x')).ToStdString();
    // An ordinary file stands where the path needs a folder, so creating "sub" below it fails
    // whatever the user's permissions are.
    const std::string blocked = folder.Write("file", "x").ToStdString();
    struct Case {
        const char* what;
        std::string location;
        const char* reason;
    };
    const Case cases[] = {
        {"an unknown scheme", "mysql://db/trace", "unknown kind of location"},
        {"nothing given", "", "No traceability database given"},
        {"a file that is no database", notDatabase, "file is not a database"},
        {"a folder that cannot be made", blocked + "/sub/trace.db", "cannot create the folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string error;
        // The error text starts empty in each pass, so a reason found in it comes from this very
        // call.
        EXPECT_FALSE(OpenTraceStore(test.location, error));
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    }
}

TEST(TraceStore, CreatesItsFolderAndKeepsWriteAheadLogging)
{
    ScratchFolder folder;
    // Neither "a" nor "b" exists yet, so opening has to create both levels.
    const std::string path = TraceDbPath(folder, "a/b/trace.db");
    {
        std::unique_ptr<TraceStore> store = OpenOrFail(path);
        ASSERT_TRUE(store);
        std::string error;
        ASSERT_TRUE(store->Append(MakeRecord("2026-12-18T05:00:00.000Z", "B", 1), error)) << error;
        // Readers see the log while a writer holds it open.
        EXPECT_TRUE(std::ifstream(path + "-wal").good());
        // A second store on the same file, opened while the first is still open, must already see
        // the appended record.
        std::unique_ptr<TraceStore> reader = OpenOrFail(path);
        std::vector<TraceRecord> records;
        ASSERT_TRUE(reader->Query(TraceFilter{}, records, error)) << error;
        EXPECT_EQ(records.size(), 1u);
    }
    // Both earlier stores are closed by now, so the record must come from what was left on disk
    // and not from an open connection.
    std::unique_ptr<TraceStore> again = OpenOrFail(path);
    std::vector<TraceRecord> records;
    std::string error;
    ASSERT_TRUE(again->Query(TraceFilter{}, records, error)) << error;
    EXPECT_EQ(records.size(), 1u);
}
