// The read-back's Intel HEX files go through objcopy unchanged: HEX to HEX
// gives the same file byte for byte, and HEX to binary gives the bytes.

#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "rows/IntelHexWriter.h"

#include <gtest/gtest.h>

namespace {

// The step 13 is odd, so any 256 neighbouring bytes all differ, and a lost or repeated record
// shifts the pattern visibly.
std::vector<uint8_t> Bytes(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 13);
    return bytes;
}

TEST(IntelHexWriterTest, RoundTripsThroughObjcopyByteForByte)
{
    struct Case {
        const char* what;
        std::vector<MemorySegment> segments;
    };
    // The second case has 8 bytes before the boundary and 92 after it. The third ends at
    // 0x08020000 exactly, where no address record for the next page may follow, because no data
    // lies there.
    const Case cases[] = {
        {"below 64 KiB: no address record", {{0x00000100, Bytes(40, 1)}}},
        {"an odd start that crosses a 64 KiB boundary", {{0x0800FFF8, Bytes(100, 2)}}},
        {"ending exactly at a boundary", {{0x0801FFE0, Bytes(32, 3)}}},
        {"a whole 128 KiB area", {{0x08000000, Bytes(128 * 1024, 4)}}},
        {"two areas in different pages", {{0x08000000, Bytes(48, 5)}, {0x08100000, Bytes(20, 6)}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const std::string hex = scratch.Write("out.hex", IntelHexText(row.segments)).utf8_string();
        const std::string again = scratch.PathOf("again.hex").utf8_string();
        ASSERT_EQ(0, RunShell("objcopy -I ihex -O ihex '" + hex + "' '" + again + "'"));
        EXPECT_EQ(scratch.Read("out.hex"), scratch.Read("again.hex"));
        // With two areas objcopy fills the space between them in a binary file, so the output
        // would not equal the bytes of the segments put together.
        if (row.segments.size() != 1)
            continue;
        const std::string binary = scratch.PathOf("out.bin").utf8_string();
        ASSERT_EQ(0, RunShell("objcopy -I ihex -O binary '" + hex + "' '" + binary + "'"));
        const std::vector<uint8_t>& bytes = row.segments.front().bytes;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), scratch.Read("out.bin"));
    }
}

TEST(IntelHexWriterTest, WritesExtendedLinearAddressRecordsWhereTheUpperBitsChange)
{
    // 24 bytes from 0x0800FFF8 leave 8 in page 0x0800 and 16 in page 0x0801, so two address
    // records are due.
    const std::string text = IntelHexText({{0x0800FFF8, Bytes(24, 0)}});
    // Position 0 means the address record comes before any data. Its checksum: 02 + 04 + 08 =
    // 0x0E, and 0x100 - 0x0E = F2.
    EXPECT_EQ(0u, text.find(":020000040800F2\r\n"));
    EXPECT_NE(std::string::npos, text.find(":020000040801F1\r\n"));
    // The end record is 11 characters plus CR LF, 13 in all, so nothing may follow it.
    EXPECT_EQ(text.size() - 13, text.rfind(":00000001FF\r\n"));
}

} // namespace
