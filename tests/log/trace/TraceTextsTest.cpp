/*
 * Checks the small text helpers around the trace log: times written as UTC and typed times brought
 * to one form, file digests, and the default names for database and station. The helpers are
 * called directly, without a store.
 */
#include "ImageDigest.h"
#include "ScratchFolder.h"
#include "TraceLocation.h"
#include "TraceTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

TEST(TraceTime, IsUtcWithMilliseconds)
{
    using namespace std::chrono;
    // 1766034432 whole seconds and 345 milliseconds since the epoch; the seconds fall 18432 into
    // the day, which is 05:07:12.
    const system_clock::time_point when = system_clock::time_point(milliseconds(1766034432345));
    EXPECT_EQ(TraceTimeText(when), "2025-12-18T05:07:12.345Z");
    // The milliseconds are padded to three digits, which keeps the texts equal in length and
    // sortable.
    EXPECT_EQ(TraceTimeText(system_clock::time_point(milliseconds(7))), "1970-01-01T00:00:00.007Z");
}

TEST(TraceTime, TypedTimesBecomeComparableText)
{
    struct Case {
        const char* typed;
        const char* normalized; // null: refused
    };
    // A time may stop after the day, hour, minute, second or millisecond. A space becomes "T" and
    // a final "Z" is dropped; a half-written part such as ".3" or a bare "T" is refused.
    const Case cases[] = {
        {"2026-12-18", "2026-12-18"},
        {"2026-12-18T05", "2026-12-18T05"},
        {"2026-12-18 05:07", "2026-12-18T05:07"},
        {"2026-12-18T05:07:12Z", "2026-12-18T05:07:12"},
        {"2026-12-18T05:07:12.345Z", "2026-12-18T05:07:12.345"},
        {"2026-12", nullptr},
        {"2026-13-01", nullptr},
        {"2026-12-18T24:00", nullptr},
        {"2026-12-18T05:07:12.3", nullptr},
        {"yesterday", nullptr},
        {"2026-12-18T", nullptr},
        {"", nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        std::string normalized;
        std::string error;
        const bool ok = NormalizeTraceTime(test.typed, normalized, error);
        EXPECT_EQ(ok, test.normalized != nullptr) << error;
        // Tests both, because a refused case that was wrongly accepted has a null text to compare
        // with.
        if (ok && test.normalized) {
            EXPECT_EQ(normalized, test.normalized);
        }
        if (!ok) {
            EXPECT_NE(error.find("Not a time"), std::string::npos);
        }
    }
}

TEST(ImageDigest, IsTheSha256OfTheFileBytes)
{
    ScratchFolder folder;
    struct Case {
        std::string bytes;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Longer than one read buffer.
        {std::string(1 << 20, 'a'),
         "9bc1b2a288b26af7257a36277ae3816a7d4f16e89c1e7e77d0a5c48bad62b360"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bytes.size());
        const std::string path = folder.Write("image.bin", test.bytes).ToStdString();
        std::string digest;
        std::string error;
        ASSERT_TRUE(ImageDigest(path, digest, error)) << error;
        EXPECT_EQ(digest, test.digest);
    }
    std::string digest;
    std::string error;
    EXPECT_FALSE(ImageDigest(folder.PathOf("missing.hex").ToStdString(), digest, error));
    EXPECT_NE(error.find("missing.hex"), std::string::npos) << error;
}

TEST(TraceLocation, FollowsTheUsersDataFolder)
{
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string keptData = savedData ? savedData : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultTraceLocation(), "/data/home/velkprog/trace.db");
    // A relative base folder does not count.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(DefaultTraceLocation(),
              std::string(std::getenv("HOME")) + "/.local/share/velkprog/trace.db");
    // A variable that was not set is removed again, as an empty value is not the same as none.
    if (savedData)
        setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // The name depends on the machine, so the test asks just for some text.
    EXPECT_FALSE(DefaultStationName().empty());
}
