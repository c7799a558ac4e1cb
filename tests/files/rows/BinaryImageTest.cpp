// Raw binary images: lines of 16 bytes at offsets from 0, and the address
// limit, shown with a small limit so the files stay small.

#include "ImageText.h"
#include "ScratchFolder.h"
#include "rows/BinaryImageReader.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>

namespace {

// Uses the same counting pattern as the expected lines, so the bytes from offset 16 on must equal
// Counting(16, 16) and a shifted or repeated read shows up as wrong values.
std::string Bytes(size_t count)
{
    const std::vector<uint8_t> bytes = Counting(count);
    return std::string(bytes.begin(), bytes.end());
}

struct BinaryCase {
    const char* what;
    size_t fileSize;
    // The first address that may not hold a byte: with 32, a file of 32 bytes is read whole and
    // one of 33 stops at its last byte.
    uint64_t addressLimit;
    // Expected even when the read stops. With 45 bytes and a limit of 40, offsets 32 to 39 lie
    // below the limit, but their line never reaches 16 bytes, so the lines at 0 and 16 are all
    // that stay.
    std::vector<ShapeData> lines;
    const char* status;
};

std::vector<BinaryCase> Cases()
{
    const uint64_t kReal = kImageAddressLimit;
    return {
        {"40 bytes make lines at 0, 16 and 32 of 16, 16 and 8 bytes",
         40,
         kReal,
         {Line("0x00000000", Counting(16)), Line("0x00000010", Counting(16, 16)),
          Line("0x00000020", Counting(8, 32))},
         ImageStatus::kSuccess},
        {"exactly 16 bytes make one full line",
         16,
         kReal,
         {Line("0x00000000", Counting(16))},
         ImageStatus::kSuccess},
        {"one byte makes a line of one",
         1,
         kReal,
         {Line("0x00000000", Counting(1))},
         ImageStatus::kSuccess},
        {"an empty file makes no line", 0, kReal, {}, ImageStatus::kFileEmpty},
        {"bytes up to the limit are read",
         32,
         32,
         {Line("0x00000000", Counting(16)), Line("0x00000010", Counting(16, 16))},
         ImageStatus::kSuccess},
        {"a byte at the limit stops the read; complete lines stay",
         33,
         32,
         {Line("0x00000000", Counting(16)), Line("0x00000010", Counting(16, 16))},
         ImageStatus::kOverAddress},
        {"a stop drops the unfinished line",
         45,
         40,
         {Line("0x00000000", Counting(16)), Line("0x00000010", Counting(16, 16))},
         ImageStatus::kOverAddress},
    };
}

TEST(BinaryImage, FilesGiveTheirLinesAndStatus)
{
    ScratchFolder scratch;
    for (const BinaryCase& row : Cases()) {
        SCOPED_TRACE(row.what);
        // The reader adds to the builder it is handed, so each case needs a new one or it would
        // start with the lines of the case before.
        RowListBuilder rows;
        const ImageReadResult result =
            BinaryImageReader(row.addressLimit)
                .Read(scratch.Write("image.bin", Bytes(row.fileSize)), rows);
        // Compared before the status and for stopped reads too, because the lines completed before
        // a stop are part of the result.
        EXPECT_EQ(SharedRows(rows.Build()), row.lines);
        EXPECT_STREQ(result.status, row.status);
    }
}

TEST(BinaryImage, LoadedThroughProgramFile)
{
    ScratchFolder scratch;
    ProgramFile image(scratch.Write("image.bin", Bytes(20)));
    EXPECT_EQ(image.GetRows(), (std::vector<ShapeData>{Line("0x00000000", Counting(16)),
                                                       Line("0x00000010", Counting(4, 16))}));
    EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess);
}

} // namespace
