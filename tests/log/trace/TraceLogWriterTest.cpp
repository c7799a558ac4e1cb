#include "TraceFixtures.h"
#include "TraceLogWriter.h"

#include <mutex>

TEST(TraceLogWriter, WritesInOrderOffTheCallersThreadAndTellsWhatFailed)
{
    ScratchFolder folder;
    const std::string path = TraceDbPath(folder);
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    {
        TraceLogWriter writer(OpenOrFail(path), [&](const std::string& error) {
            std::lock_guard<std::mutex> lock(failuresMutex);
            failures.push_back(error);
        });
        for (uint64_t serial = 1; serial <= 20; ++serial)
            writer.Append(MakeRecord("2026-12-18T05:00:00.000Z", "BOX-1", serial));
        // A number no store can keep fails alone; the records around it go in.
        writer.Append(MakeRecord("2026-12-18T05:00:00.000Z", "BOX-1", UINT64_MAX));
        writer.Append(MakeRecord("2026-12-18T05:00:00.000Z", "BOX-1", 21));
        writer.Flush();
        std::lock_guard<std::mutex> lock(failuresMutex);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("too large"), std::string::npos) << failures[0];
        // What is queued when the writer goes is still written, with the
        // digests of its files read on the writer's thread; a file that
        // cannot be read is told and left out.
        TraceRecord last = MakeRecord("2026-12-18T05:00:00.000Z", "BOX-1", 22);
        last.images.clear();
        writer.Append(std::move(last), {{"Flash", folder.Write("abc.bin", "abc").ToStdString()},
                                        {"EEPROM", folder.PathOf("gone.bin").ToStdString()}});
    }
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("gone.bin"), std::string::npos) << failures[1];
    std::unique_ptr<TraceStore> store = OpenOrFail(path);
    ASSERT_TRUE(store);
    std::vector<TraceRecord> records;
    std::string error;
    ASSERT_TRUE(store->Query(TraceFilter{}, records, error)) << error;
    ASSERT_EQ(records.size(), 22u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].serialNumber, i + 1);
    ASSERT_EQ(records.back().images.size(), 1u);
    EXPECT_EQ(records.back().images[0].memory, "Flash");
    EXPECT_EQ(records.back().images[0].sha256,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
