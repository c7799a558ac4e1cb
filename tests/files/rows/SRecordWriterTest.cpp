// Rows written as S-records: byte for byte what objcopy writes from the same
// bytes, and read back by objcopy and srec_cat to those bytes.

#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "rows/ImageFileWriter.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"
#include "rows/SRecordWriter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the S-record writer against two outside tools. Seeded random bytes become S-records
// through SRecordText or WriteImageFile; the result is then either compared with objcopy's own
// output, or converted to Intel HEX by objcopy and srec_cat and loaded again through ProgramFile.
// The tools run through the shell, so a missing one fails the test at the check of the exit
// status. The C++ standard fixes what mt19937 yields for a seed, so a failure can be repeated with
// the same data.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

TEST(SRecordWriter, IsWhatObjcopyWritesFromTheSameBytes)
{
    ScratchFolder scratch;
    const std::vector<uint8_t> bytes = RandomBytes(1000, 7);
    const wxString binary = scratch.Write("data.bin", std::string(bytes.begin(), bytes.end()));
    struct Row {
        uint32_t address;
        size_t recordBytes;
    };
    // The middle row starts 8 bytes below a 64 KiB boundary: 0x0800FFF8 + 16 = 0x08010008, so the
    // data runs across 0x08010000 early on.
    for (const Row& row : {Row{0x0, 16}, Row{0x0800FFF8, 16}, Row{0x1000000, 32}}) {
        SCOPED_TRACE(row.address);
        // objcopy puts the output name as given into the header: both write
        // the same name.
        const std::string path = scratch.PathOf("out.srec").utf8_string();
        const std::string ours = SRecordText({{row.address, bytes}}, path, row.recordBytes);
        // A raw binary starts at address 0 for objcopy, so the row's address is given as the
        // shift. Forcing S3 keeps 32-bit addresses even in the row at 0, where a shorter record
        // type would do.
        ASSERT_EQ(0, RunShell("objcopy -I binary -O srec --srec-forceS3 --srec-len=" +
                              std::to_string(row.recordBytes) + " --change-addresses " +
                              std::to_string(row.address) + " '" + binary.utf8_string() + "' '" +
                              path + "'"));
        EXPECT_EQ(ours, scratch.Read("out.srec"));
    }
}

TEST(SRecordWriter, FileWithGapsReadsBackThroughObjcopyAndSrecCat)
{
    ScratchFolder scratch;
    // The second segment crosses 0x20000, and the third lies above what 24 address bits can reach.
    const std::vector<MemorySegment> segments = {{0x100, RandomBytes(40, 1)},
                                                 {0x1FFF8, RandomBytes(300, 2)},
                                                 {0x2000000, RandomBytes(17, 3)}};
    const std::string path = scratch.PathOf("read.s37").utf8_string();
    std::string error;
    ASSERT_EQ(ImageFileFormat::SRecord, ImageFileFormatForPath(path));
    ASSERT_TRUE(WriteImageFile(path, ImageFileFormat::SRecord, segments, error)) << error;

    // Both tools as Intel HEX again, which keeps the gaps.
    const std::string viaObjcopy = scratch.PathOf("objcopy.hex").utf8_string();
    const std::string viaSrecCat = scratch.PathOf("srec_cat.hex").utf8_string();
    ASSERT_EQ(0, RunShell("objcopy -I srec -O ihex '" + path + "' '" + viaObjcopy + "'"));
    ASSERT_EQ(0, RunShell("srec_cat '" + path + "' -motorola -o '" + viaSrecCat + "' -intel"));
    // The first path is the S-record file itself, so ProgramFile's reading of S-records is checked
    // beside the two conversions.
    for (const std::string& hex : {path, viaObjcopy, viaSrecCat}) {
        SCOPED_TRACE(hex);
        ProgramFile image(wxString::FromUTF8(hex));
        EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess) << image.GetErrorDetail();
        const std::vector<MemorySegment> read = SegmentsOfRows(*image.GetRows());
        // This has to stop the test: the loop below indexes segments by positions in read, and a
        // larger count would run past its end.
        ASSERT_EQ(read.size(), segments.size());
        for (size_t index = 0; index < read.size(); ++index) {
            EXPECT_EQ(read[index].address, segments[index].address);
            EXPECT_TRUE(read[index].bytes == segments[index].bytes);
        }
    }
}

} // namespace
