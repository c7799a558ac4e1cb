// How ProgramFile picks its reader and answers Load, and that images made by
// objcopy read back to the bytes they were made from.

#include "ImageText.h"
#include "ScratchFolder.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

// The text is ":010000005AA5" and ":00000001FF", each with CR LF, 28 characters together. That
// length matters below, where the same text is read as raw bytes.
const std::string kOneByteHex = DataRecord(0, {0x5A}) + "\r\n" + EndRecord() + "\r\n";
const std::string kOneByteSRecord = S1(0, {0x5A}) + "\r\n" + SRecord('9', 0, 2) + "\r\n";

// One file name with its content and what the load must leave: the number of rows and the status
// word, which is empty when the reader reports none.
struct ExtensionCase {
    const char* what;
    const char* fileName;
    std::string content;
    size_t lineCount;
    std::string status;
};

TEST(ProgramFile, ExtensionChoosesTheReader)
{
    // The same two contents are used under many names, so the row count shows which reader ran:
    // the HEX text gives 1 line as Intel HEX, 2 lines as 28 raw bytes and 0 lines as S-record. A
    // known extension wins over the content; the first bytes decide only when the extension is
    // missing or unknown.
    const std::vector<ExtensionCase> cases = {
        {"upper-case HEX", "image.HEX", kOneByteHex, 1, ImageStatus::kSuccess},
        {"lower-case hex is compared in upper case", "image.hex", kOneByteHex, 1,
         ImageStatus::kSuccess},
        {"ihex is Intel HEX too", "image.ihex", kOneByteHex, 1, ImageStatus::kSuccess},
        {"bin is raw binary, even with HEX text inside", "image.bin", kOneByteHex, 2,
         ImageStatus::kSuccess},
        {"ihx is Intel HEX too", "image.ihx", kOneByteHex, 1, ImageStatus::kSuccess},
        {"s19 is S-record: HEX text inside holds no record", "image.s19", kOneByteHex, 0, ""},
        {"S-record by its extensions in any letter case", "image.S28", kOneByteSRecord, 1,
         ImageStatus::kSuccess},
        {"mot is S-record too", "image.Mot", kOneByteSRecord, 1, ImageStatus::kSuccess},
        {"elf is ELF, and HEX text is no ELF", "image.elf", kOneByteHex, 0,
         ImageStatus::kFormatError},
        {"no extension: the first bytes say Intel HEX", "image", kOneByteHex, 1,
         ImageStatus::kSuccess},
        {"an unknown extension: the first bytes say S-record", "image.txt", kOneByteSRecord, 1,
         ImageStatus::kSuccess},
        {"an unknown extension and no known first bytes read nothing", "image.dat", "plain", 0, ""},
    };
    ScratchFolder scratch;
    for (const ExtensionCase& row : cases) {
        SCOPED_TRACE(row.what);
        ProgramFile image(scratch.Write(row.fileName, row.content));
        EXPECT_EQ(image.GetRows().size(), row.lineCount);
        EXPECT_EQ(image.GetStatusText(), wxString(row.status));
        // The name is set for every case, including those that give no rows or a format error.
        EXPECT_EQ(image.GetFileName(), scratch.PathOf(row.fileName));
    }
}

TEST(ProgramFile, MissingPathAnswersFalseAndKeepsTheLines)
{
    ScratchFolder scratch;
    // Loads one row first, so that there is something the failed load could wrongly clear.
    ProgramFile image(scratch.Write("image.hex", kOneByteHex));
    const wxString missing = scratch.PathOf("missing.hex");

    // A missing file changes the status and the file name but leaves the rows, so after this call
    // the name no longer belongs to the rows held.
    EXPECT_FALSE(image.Load(missing));
    EXPECT_EQ(image.GetStatusText(), ImageStatus::kDontExist);
    EXPECT_EQ(image.GetFileName(), missing);
    EXPECT_EQ(image.GetRows().size(), 1u);
    EXPECT_TRUE(image.IsOk());
}

TEST(ProgramFile, UnreadablePathsStillAnswerOk)
{
    ScratchFolder scratch;
    ASSERT_TRUE(wxFileName::Mkdir(scratch.PathOf("folder.hex")));
    // Reading the process's memory at offset 0 fails even for the super-user,
    // whom file permissions do not stop.
    ASSERT_TRUE(wxFileName::FileExists("/proc/self/mem"));
    // The link is named .bin so that the extension picks the raw binary reader, which then meets
    // the failing read.
    ASSERT_EQ(symlink("/proc/self/mem", scratch.PathOf("memory.bin").fn_str()), 0);

    struct Row {
        const char* what;
        wxString path;
        bool loaded;
        const char* status;
    };
    // The result of Load tells whether the path is an existing file, not whether its content was
    // read: the unreadable file answers true, and just the status word reports the failure.
    const std::vector<Row> rows = {
        {"a folder is no file", scratch.PathOf("folder.hex"), false, ImageStatus::kDontExist},
        {"a file that cannot be read", scratch.PathOf("memory.bin"), true,
         ImageStatus::kOpenFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The constructor already loads the path but returns nothing, so Load is called again to
        // see its answer. The state checked below is that of the second load.
        ProgramFile image(row.path);
        EXPECT_EQ(image.Load(row.path), row.loaded);
        EXPECT_EQ(image.GetStatusText(), row.status);
        EXPECT_TRUE(image.GetRows().empty());
        EXPECT_TRUE(image.IsOk());
    }
}

TEST(ProgramFile, ReloadForgetsTheEarlierStatus)
{
    ScratchFolder scratch;
    ProgramFile image(scratch.Write("good.hex", kOneByteHex));
    ASSERT_EQ(image.GetStatusText(), ImageStatus::kSuccess);
    // This file has a data record but no end record, so its own status is empty; a leftover
    // kSuccess would show. The single row also proves that rows are replaced and not added to.
    EXPECT_TRUE(image.Load(scratch.Write("unfinished.hex", DataRecord(0, {0x01}) + "\r\n")));
    EXPECT_EQ(image.GetStatusText(), wxString());
    EXPECT_EQ(image.GetRows().size(), 1u);
}

// The bytes an image's lines hold, placed from the first line's address on;
// fails the test when a line does not follow the one before.
std::string Assemble(const std::vector<ShapeData>& lines, unsigned long firstAddress)
{
    std::string bytes;
    for (const ShapeData& line : lines) {
        // Bytes gathered so far give the next expected address: after 32 bytes from 0x08000000 a
        // line must say 0x08000020. Base 16 accepts the 0x prefix. A mismatch is reported but does
        // not stop the loop, so the bytes are still returned for comparison.
        EXPECT_EQ(std::stoul(line.address, nullptr, 16), firstAddress + bytes.size())
            << line.address;
        for (const ByteText& byte : line.bytes)
            bytes += static_cast<char>(std::stoul(byte.str(), nullptr, 16));
    }
    return bytes;
}

TEST(ProgramFile, ObjcopyImagesReadBackToTheirBinary)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // 3001 is 187 * 16 + 9, so the image ends in a short record.
    std::string binary(3001, '\0');
    for (char& byte : binary)
        byte = static_cast<char>(random() & 0xFF);

    struct Row {
        const char* what;
        unsigned long address;
    };
    // Record offsets hold 16 bits, so the second address also needs an extended address record,
    // while the first does not.
    for (const Row& row :
         {Row{"at address 0", 0x0}, Row{"at the usual Flash address", 0x08000000}}) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const wxString binaryPath = scratch.Write("image.bin", binary);
        const wxString hexPath = scratch.PathOf("image.hex");
        // A binary input starts at address 0; --change-addresses moves it to the address under
        // test.
        const wxString command =
            wxString::Format("objcopy -I binary -O ihex --change-addresses 0x%lX '%s' '%s'",
                             row.address, binaryPath, hexPath);
        ASSERT_EQ(std::system(command.utf8_str()), 0) << command;

        ProgramFile image(hexPath);
        EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess) << image.GetErrorDetail();
        ASSERT_FALSE(image.GetRows().empty());
        EXPECT_EQ(Assemble(image.GetRows().ToLines(), row.address), binary);
    }
}

} // namespace

// Written by srec_cat for segmented addressing, start address included:
//   srec_cat data.bin -binary -offset 0x0100 -execution-start-address=0x0100
//            -o segmented-with-start.hex -intel -address-length=3
// with data.bin holding the 40 bytes 00 to 27.
TEST(ProgramFile, ToolchainFileWithStartSegmentAddressReadsCompletely)
{
    // The macro must expand to a string literal, as it is joined with the path by the
    // preprocessor's literal concatenation.
    ProgramFile image(VELK_TEST_DATA_DIR "/images/segmented-with-start.hex");
    EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess) << image.GetErrorDetail();
    // The 40 bytes come as rows of 32 and 8: the second starts at 0x100 + 0x20 = 0x120 and counts
    // on from 32. The start address record adds no row.
    EXPECT_EQ(image.GetRows(), (std::vector<ShapeData>{Line("0x00000100", Counting(32)),
                                                       Line("0x00000120", Counting(8, 32))}));
}
