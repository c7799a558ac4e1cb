// Motorola S-record images read through ProgramFile: which lines each text
// gives and the status word it leaves, and files written by objcopy and
// srec_cat read back to the bytes they were made from.

#include "ImageText.h"
#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "rows/ImageFileWriter.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

namespace {

// One S-record text with the rows and the status word it must leave. Rows read before an error are
// expected too, as a failed load keeps them.
struct SRecordCase {
    const char* what;
    std::string text;
    std::vector<ShapeData> lines;
    // Empty when the load leaves no word.
    std::string status;
};

// Swaps the last digit for another valid hexadecimal digit, so the record stays well formed and
// just its checksum is wrong. The record must not be empty.
std::string WithWrongChecksum(std::string record)
{
    record.back() = record.back() == '0' ? '1' : '0';
    return record;
}

// Positions count from the S at 0: the type is at 1, the byte count at 2 and 3, the address from
// 4. The position must lie inside the record.
std::string WithCharacter(std::string record, size_t position, char c)
{
    record[position] = c;
    return record;
}

// Lowers all letters, the leading S as well, so callers pass the text after the S and put the S
// back. The cast to unsigned char is needed because tolower is undefined for negative values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The record builders leave the line end out; cases that need LF or no line end at all use the
// bare record.
std::string L(const std::string& record)
{
    return record + "\r\n";
}

// "S9030000FC" with CR LF: the count of 3 is the whole sum, and 0xFF - 3 = FC.
const std::string kEnd = L(SRecord('9', 0, 2));

// The table of texts, good ones first, then those that must stop with an error, then those that
// leave no word. Most error cases put one good record in front, to show that its row survives, and
// an end record behind, to show that reading does not go on to success.
std::vector<SRecordCase> Cases()
{
    // One good 16-byte record and the row it gives, reused as the part that has to survive an
    // error later in the text.
    const std::string sixteen = L(S1(0x0000, Counting(16)));
    const ShapeData sixteenLine = Line("0x00000000", Counting(16));
    // Numbers behind the cases: an S3 record has 12 characters before its data, so position 12 + 2
    // * 21 is the first digit of data byte 21, and ':' directly follows '9' in ASCII. The longest
    // data is 255 - 4 address bytes - 1 checksum = 250. Sixteen bytes from 0x3FFEFFF0 end at
    // 0x3FFEFFFF, the last address accepted; from 0x3FFEFFF1 they reach 0x3FFF0000. "S302000000FD"
    // has a correct checksum, so its count of 2, where S3 needs at least 5, is the one thing
    // wrong.
    return {
        {"S1, S2 and S3 records give lines at 16-, 24- and 32-bit addresses",
         L(S1(0x1234, {0x01})) + L(S2(0x123456, {0x02, 0x03})) + L(S3(0x12345678, Counting(32))) +
             kEnd,
         {Line("0x00001234", "01"), Line("0x00123456", "0203"), Line("0x12345678", Counting(32))},
         ImageStatus::kSuccess},
        {"S7 and S8 end an image as S9 does",
         L(S3(0x08000000, {0xAA})) + L(SRecord('7', 0x08000000, 4)) + L(S2(0x10, {0xBB})) +
             L(SRecord('8', 0, 3)),
         {Line("0x08000000", "AA"), Line("0x00000010", "BB")},
         ImageStatus::kSuccess},
        {"the S0 header is no data",
         L(SRecord('0', 0, 2, {'h', 'i'})) + sixteen + kEnd,
         {sixteenLine},
         ImageStatus::kSuccess},
        {"matching S5 and S6 counts pass; records without bytes count but add no line",
         sixteen + L(S1(0x10, {})) + L(SRecord('5', 2, 2)) + L(S1(0x10, {0x01})) +
             L(SRecord('6', 3, 3)) + kEnd,
         {sixteenLine, Line("0x00000010", "01")},
         ImageStatus::kSuccess},
        {"a matching count record as the last record completes the image (srec_cat's end)",
         sixteen + L(SRecord('5', 1, 2)),
         {sixteenLine},
         ImageStatus::kSuccess},
        {"records written back to back, LF line ends and lower-case digits all read",
         S1(0, {0x01}) + S1(1, {0x02}) + "\n" + "S" + Lower(S1(0xABC0, {0xAB, 0xCD}).substr(1)) +
             "\n" + kEnd,
         {Line("0x00000000", "01"), Line("0x00000001", "02"), Line("0x0000ABC0", "ABCD")},
         ImageStatus::kSuccess},
        {"lower-case digits in a long record read as upper-case ones",
         "S" + Lower(S3(0x100, Counting(40, 0xA0)).substr(1)) + "\r\n" + kEnd,
         {Line("0x00000100", Counting(40, 0xA0))},
         ImageStatus::kSuccess},
        {"FORMAT_ERROR: a non-hexadecimal digit among 32 data bytes",
         sixteen + L(WithCharacter(S3(0x10, Counting(32)), 12 + 2 * 21, ':')) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"text between records is skipped",
         "; made by hand\r\n" + S1(0, {0x01}) + " trailing words\r\n\r\n" + kEnd,
         {Line("0x00000000", "01")},
         ImageStatus::kSuccess},
        {"the most bytes an S3 record holds, 250, make one line",
         L(S3(0x20000000, Counting(250))) + kEnd,
         {Line("0x20000000", Counting(250))},
         ImageStatus::kSuccess},
        {"data ending right at the address limit is accepted",
         L(S3(0x3FFEFFF0, Counting(16))) + kEnd,
         {Line("0x3FFEFFF0", Counting(16))},
         ImageStatus::kSuccess},
        {"OVER_ADDRESS: data whose last byte lies past the limit; lines before it stay",
         sixteen + L(S3(0x3FFEFFF1, Counting(16))) + kEnd,
         {sixteenLine},
         ImageStatus::kOverAddress},
        {"FORMAT_ERROR: a wrong checksum; records after it are not read",
         sixteen + L(WithWrongChecksum(S1(0x10, {0x01}))) + L(S1(0x20, {0x02})) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a wrong checksum in the header",
         L(WithWrongChecksum(SRecord('0', 0, 2, {'x'}))) + sixteen + kEnd,
         {},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a non-hexadecimal digit in the data",
         sixteen + L(WithCharacter(S1(0x10, {0x01, 0x02}), 9, 'G')) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a non-hexadecimal digit in the byte count",
         sixteen + L(WithCharacter(S1(0x10, {0x01}), 3, 'x')) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: the reserved type S4",
         sixteen + L(SRecord('4', 0, 2)) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: an S not followed by a type digit",
         sixteen + "Some words\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a byte count too small for the address and checksum",
         sixteen + "S302000000FD\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a byte count larger than the record",
         sixteen + "S1FF0000" + std::string(20, '0') + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a record cut short by the end of the file",
         sixteen + S1(0x10, Counting(16)).substr(0, 20),
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: a header cut short by the end of the file",
         sixteen + "S1",
         {sixteenLine},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: an S5 count that misses a data record",
         sixteen + L(S1(0x10, {0x01})) + L(SRecord('5', 1, 2)) + kEnd,
         {sixteenLine, Line("0x00000010", "01")},
         ImageStatus::kFormatError},
        {"FORMAT_ERROR: an S6 count with one data record too many",
         sixteen + L(SRecord('6', 2, 3)) + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"no word: no end record, and no count record last",
         sixteen + L(SRecord('5', 1, 2)) + L(S1(0x10, {0x01})),
         {sixteenLine, Line("0x00000010", "01")},
         ""},
        {"no word: text without any record", "nothing here\r\n", {}, ""},
        {"FILE_EMPTY: an empty file", "", {}, ImageStatus::kFileEmpty},
    };
}

TEST(SRecordImage, TextsGiveTheirLinesAndStatus)
{
    ScratchFolder scratch;
    for (const SRecordCase& row : Cases()) {
        SCOPED_TRACE(row.what);
        // Each case overwrites the same file, and its .srec extension selects the S-record reader,
        // so even text without any record is read as S-record and not judged by its first bytes.
        ProgramFile image(scratch.Write("image.srec", row.text));
        EXPECT_EQ(image.GetRows(), row.lines);
        EXPECT_EQ(image.GetStatusText(), wxString(row.status)) << image.GetErrorDetail();
        // IsOk stays true for the error cases too; a failure shows in the status text alone.
        EXPECT_TRUE(image.IsOk());
    }
}

TEST(SRecordImage, HeaderIsKeptAndAStopSaysWhere)
{
    ScratchFolder scratch;
    const std::string bad = WithWrongChecksum(S1(0x10, {0x01}));
    ProgramFile image(scratch.Write("image.s19", L(SRecord('0', 0, 2, {'b', 'o', 'o', 't', 0})) +
                                                     L(S1(0, {0})) + L(bad)));
    // The header data ends in a 0 byte, which must not become part of the comment.
    EXPECT_EQ(image.GetComment(), "boot");
    const wxString detail = image.GetErrorDetail();
    EXPECT_TRUE(detail.Contains("image.s19 line 3: checksum")) << detail;
    EXPECT_TRUE(detail.Contains("\"" + bad + "\"")) << detail;
}

// Three blocks: one at 0, one across the 64 KiB boundary, one past 16 MiB.
std::vector<MemorySegment> Blocks()
{
    // The fixed seed makes the blocks the same on each run.
    std::mt19937 random(20261218);
    // The gaps between the blocks keep them separate segments when read back. The second block
    // starts 16 bytes below 0x20000, and the third lies above 0xFFFFFF, which takes a 32-bit
    // address.
    std::vector<MemorySegment> blocks = {{0x0, {}}, {0x1FFF0, {}}, {0x1FFFFF0, {}}};
    // One size for each block, in the same order. None is a multiple of 16, 32 or 250, so blocks
    // end in a short record at each record size tried.
    const size_t sizes[] = {3001, 517, 700};
    for (size_t index = 0; index < blocks.size(); ++index)
        for (size_t count = 0; count < sizes[index]; ++count)
            blocks[index].bytes.push_back(static_cast<uint8_t>(random()));
    return blocks;
}

// Reads the file and joins its rows into segments before comparing, so the result does not depend
// on how the tool split the data into records.
void ExpectBlocks(const wxString& path, const std::vector<MemorySegment>& blocks)
{
    ProgramFile image(path);
    EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess) << image.GetErrorDetail();
    const std::vector<MemorySegment> read = SegmentsOfRows(*image.GetRows());
    // Protects the indexing below. It leaves just this function, so the calling test goes on with
    // its next file.
    ASSERT_EQ(read.size(), blocks.size());
    for (size_t index = 0; index < blocks.size(); ++index) {
        EXPECT_EQ(read[index].address, blocks[index].address);
        // Compared inside EXPECT_TRUE, so a failure names the block and does not print thousands
        // of byte values.
        EXPECT_TRUE(read[index].bytes == blocks[index].bytes) << "block " << index;
    }
}

// The blocks as srec_cat puts them together from binary files.
std::string SrecCatInputs(const ScratchFolder& scratch, const std::vector<MemorySegment>& blocks)
{
    std::string inputs;
    for (size_t index = 0; index < blocks.size(); ++index) {
        const wxString name = wxString::Format("block%zu.bin", index);
        // Writes the block as a file and names it in the command, so the scratch folder has to
        // live until srec_cat has run.
        const wxString path = scratch.Write(
            name, std::string(blocks[index].bytes.begin(), blocks[index].bytes.end()));
        // -offset moves the file's bytes from 0 to the block's address, given in decimal: 0x1FFF0
        // becomes 131056. The leading space lets the result follow the program name directly.
        inputs += " '" + path.utf8_string() + "' -binary -offset " +
                  std::to_string(blocks[index].address);
    }
    return inputs;
}

TEST(SRecordImage, FilesOfObjcopyAndSrecCatReadBackToTheirBytes)
{
    ScratchFolder scratch;
    const std::vector<MemorySegment> blocks = Blocks();
    const std::string inputs = SrecCatInputs(scratch, blocks);
    const std::string hex = scratch.PathOf("blocks.hex").utf8_string();
    // An Intel HEX file carries the addresses of all three blocks, so it can serve as the single
    // input for the objcopy runs below.
    ASSERT_EQ(0, RunShell("srec_cat" + inputs + " -o '" + hex + "' -intel"));
    // srec_cat's record sizes as asked; objcopy's lengths are capped at what
    // an S3 record holds, 250 bytes.
    for (const char* size : {"16", "32", "250"}) {
        SCOPED_TRACE(size);
        const std::string out = scratch.PathOf("srec_cat.s37").utf8_string();
        std::string command = "srec_cat" + inputs;
        command += " -o '" + out + "' -motorola -obs=";
        command += size;
        // The output name is the same in each pass, so a failed command has to stop the test;
        // otherwise the file of the pass before would be read and pass.
        ASSERT_EQ(0, RunShell(command));
        ExpectBlocks(out, blocks);
    }
    // The third block needs S3 records with or without --srec-forceS3, because its addresses do
    // not fit in 24 bits.
    for (const char* options :
         {"--srec-len=16", "--srec-len=32", "--srec-len=255", "--srec-len=16 --srec-forceS3"}) {
        SCOPED_TRACE(options);
        const std::string out = scratch.PathOf("objcopy.srec").utf8_string();
        std::string command = "objcopy -I ihex -O srec ";
        command += options;
        command += " '";
        command += hex;
        command += "' '";
        command += out;
        command += "'";
        ASSERT_EQ(0, RunShell(command));
        ExpectBlocks(out, blocks);
    }
}

} // namespace
