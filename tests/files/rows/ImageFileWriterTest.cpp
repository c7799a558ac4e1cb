// Read-back rows written as Intel HEX and as binary, both read through
// objcopy and compared with the bytes.

#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "rows/ImageFileWriter.h"

#include <gtest/gtest.h>

namespace {

// Contiguous rows merge into one segment, and that segment is written once per format. objcopy's
// binary output starts at the lowest address present, so kBase drops out and the plain bytes are
// the right thing to compare with.
TEST(ImageFileWriterTest, RowsBecomeHexAndBinaryThatObjcopyReadsBack)
{
    // A 70 KiB area from an address whose upper bits are not 0, in 16-byte rows.
    constexpr uint32_t kBase = 0x0800F000;
    // 70 KiB is 0x11800 bytes, so the area ends at 0x08020800 and touches three 64 KiB pages:
    // 0x0800, 0x0801 and 0x0802 as upper address halves.
    std::vector<uint8_t> bytes(70 * 1024);
    // i * 31 alone repeats after 256 bytes; adding i >> 9 shifts the pattern every 512 bytes, so a
    // block written at the wrong page still shows up as a difference.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    RowListBuilder builder;
    // The size is a multiple of 16, so the last row ends exactly at the end of the vector and no
    // row reads past it.
    for (size_t offset = 0; offset < bytes.size(); offset += 16)
        builder.AddRow(kBase + static_cast<uint32_t>(offset), &bytes[offset], 16);
    const SharedRows rows(builder.Build());
    const std::vector<MemorySegment> segments = SegmentsOfRows(*rows);
    // Must stop the test here, because front() on an empty vector is undefined.
    ASSERT_EQ(1u, segments.size());
    EXPECT_EQ(kBase, segments.front().address);

    ScratchFolder scratch;
    const std::string expected(bytes.begin(), bytes.end());
    for (const char* name : {"read.hex", "read.bin"}) {
        SCOPED_TRACE(name);
        const std::string path = scratch.PathOf(name).utf8_string();
        std::string error;
        ASSERT_TRUE(WriteImageFile(path, ImageFileFormatForPath(path), segments, error)) << error;
        const std::string binary = scratch.PathOf("through-objcopy.bin").utf8_string();
        // objcopy is told the input format by name instead of detecting it; for read.bin the
        // conversion is a plain binary copy.
        const std::string input =
            ImageFileFormatForPath(path) == ImageFileFormat::IntelHex ? "ihex" : "binary";
        ASSERT_EQ(0,
                  RunShell("objcopy -I " + input + " -O binary '" + path + "' '" + binary + "'"));
        EXPECT_EQ(expected, scratch.Read("through-objcopy.bin"));
    }
}

TEST(ImageFileWriterTest, FormatByNameOrExtension)
{
    EXPECT_EQ(ImageFileFormat::IntelHex, ImageFileFormatForPath("out.HEX"));
    EXPECT_EQ(ImageFileFormat::IntelHex, ImageFileFormatForPath("dir/out.ihx"));
    EXPECT_EQ(ImageFileFormat::Binary, ImageFileFormatForPath("out.bin"));
    // Here the dot belongs to the folder, so the file has no extension and falls back to binary.
    EXPECT_EQ(ImageFileFormat::Binary, ImageFileFormatForPath("dir.hex/out"));
    EXPECT_EQ(ImageFileFormat::IntelHex, *ImageFileFormatNamed("ihex"));
    EXPECT_EQ(ImageFileFormat::Binary, *ImageFileFormatNamed("bin"));
    EXPECT_EQ(ImageFileFormat::SRecord, *ImageFileFormatNamed("srec"));
    EXPECT_EQ(ImageFileFormat::SRecord, ImageFileFormatForPath("out.S37"));
    EXPECT_EQ(ImageFileFormat::SRecord, ImageFileFormatForPath("out.mot"));
    // ELF is only read: anything else is written as binary.
    EXPECT_EQ(ImageFileFormat::Binary, ImageFileFormatForPath("out.elf"));
    EXPECT_FALSE(ImageFileFormatNamed("elf"));
}

TEST(ImageFileWriterTest, RowsWithAGapMakeTwoSegmentsAndTheBinaryFillsTheGapAsErased)
{
    const uint8_t a[4] = {1, 2, 3, 4};
    const uint8_t b[2] = {5, 6};
    RowListBuilder builder;
    // The first row ends at 0x104 and the next starts at 0x108, so four 0xFF bytes go between
    // them: 4 + 4 + 2 = 10 bytes in the file, which starts at the first segment and not at address
    // 0.
    builder.AddRow(0x100, a, 4);
    builder.AddRow(0x108, b, 2);
    const SharedRows rows(builder.Build());
    const std::vector<MemorySegment> segments = SegmentsOfRows(*rows);
    ASSERT_EQ(2u, segments.size());
    ScratchFolder scratch;
    std::string error;
    ASSERT_TRUE(WriteImageFile(scratch.PathOf("gap.bin").utf8_string(), ImageFileFormat::Binary,
                               segments, error));
    EXPECT_EQ(std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFF\x05\x06", 10), scratch.Read("gap.bin"));
}

} // namespace
