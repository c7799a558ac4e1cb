// Images and jobs through the row store and back: nothing the files said may
// be lost or reworded, canonical or not.

#include "ScratchFolder.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A job whose texts are not all canonical: lower-case bytes, addresses
// without "0x", a 32-byte row, an option stored as "S:1".
const char kJobText[] = R"({
	"ProgramEEPROMData" : {
		"Address0" : "8100000",
		"Data0" : "ab5a"
	},
	"ProgramFlashData" : {
		"Address0" : "0x08000000",
		"Address1" : "08000020",
		"Data0" : "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
		"Data1" : "abCDef01"
	},
	"ProgramOptionsData" : {
		"BOOT_SEL" : "S:1",
		"WATCHDOG" : "0x1f"
	},
	"ProgramSettings" : {
		"MemoryDeviceName" : "QZ8N16",
		"MemorySelectFlash" : true,
		"Programming" : true
	}
}
)";

ShapeData MakeLine(const std::string& address, std::vector<ByteText> bytes)
{
    ShapeData line;
    line.address = address;
    line.bytes = std::move(bytes);
    return line;
}

// Saves the record with one flag flipped and then as it was, so the file is
// written twice from the rows and ends with the record's own values.
void RewriteThroughTheRows(ProgramConfigFile& file, const ProgramConfigRecord& record)
{
    ProgramConfigRecord flipped = record;
    flipped.Verify = !flipped.Verify;
    ASSERT_EQ(file.SaveRecord(flipped), ConfigSaveResult::Written);
    ASSERT_EQ(file.SaveRecord(record), ConfigSaveResult::Written);
}

TEST(RowRoundTrip, AJobKeepsEveryTextThroughLoadAndSave)
{
    const ScratchFolder scratch;
    const wxString path = scratch.Write("job.pcf", kJobText);
    ProgramConfigFile file(path);
    ASSERT_TRUE(file.IsOk()) << file.GetErrorDetail();
    const ProgramConfigRecord loaded = file.GetRecord();
    ASSERT_EQ(loaded.ProgramFlashData.size(), 2u);
    EXPECT_EQ(loaded.ProgramFlashData[0].bytes.size(), 32u) << "a 32-byte row stays one row";
    EXPECT_EQ(loaded.ProgramFlashData[1].address, "08000020");
    EXPECT_EQ(loaded.ProgramFlashData[1].bytes, (std::vector<ByteText>{"ab", "CD", "ef", "01"}));
    EXPECT_EQ(loaded.ProgramEEPROMData[0].address, "8100000");

    RewriteThroughTheRows(file, loaded);
    const std::string written = scratch.Read("job.pcf");
    for (const char* text :
         {"\"08000020\"", "\"abCDef01\"", "\"8100000\"", "\"ab5a\"", "\"S:1\"", "\"0x1f\""})
        EXPECT_NE(written.find(text), std::string::npos) << text << " in\n" << written;

    ProgramConfigFile again(path);
    ASSERT_TRUE(again.IsOk()) << again.GetErrorDetail();
    EXPECT_EQ(again.GetRecord(), loaded);
    RewriteThroughTheRows(again, again.GetRecord());
    EXPECT_EQ(scratch.Read("job.pcf"), written) << "a second round trip changes no byte";
}

// One Intel HEX record with its checksum.
std::string Record(unsigned type, unsigned offset, const std::vector<uint8_t>& data)
{
    char text[16];
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), offset,
                  type);
    std::string record = text;
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
    for (uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02X", byte);
        record += text;
        sum += byte;
    }
    std::snprintf(text, sizeof text, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return record + text;
}

TEST(RowRoundTrip, AnImageGoesIntoAJobAndComesBackByteForByte)
{
    const ScratchFolder scratch;
    std::vector<uint8_t> wide(32), narrow(16);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<uint8_t>(0xF0 - i);
    for (size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = static_cast<uint8_t>(i * 7);
    const std::string hex = Record(4, 0, {0x08, 0x00}) + Record(0, 0x0000, wide) +
                            Record(0, 0x0020, narrow) + Record(0, 0x1000, {0xAB}) +
                            Record(1, 0, {});
    const ProgramFile image(scratch.Write("image.hex", hex));
    ASSERT_EQ(image.GetStatusText(), "SUCCESS") << image.GetErrorDetail();
    ASSERT_EQ(image.GetRows().size(), 3u);

    const wxString path = scratch.Write("job.pcf", "{\"ProgramSettings\":{}}");
    ProgramConfigFile file(path);
    ProgramConfigRecord job = file.GetRecord();
    job.ProgramFlashData = image.GetRows();
    EXPECT_EQ(job.ProgramFlashData.Pointer(), image.GetRows().Pointer())
        << "the job holds the image's rows, not a copy";
    ASSERT_EQ(file.SaveRecord(job), ConfigSaveResult::Written);
    RewriteThroughTheRows(file, job);
    const std::string written = scratch.Read("job.pcf");

    ProgramConfigFile again(path);
    ASSERT_TRUE(again.IsOk()) << again.GetErrorDetail();
    EXPECT_EQ(again.GetRecord().ProgramFlashData, image.GetRows());
    RewriteThroughTheRows(again, again.GetRecord());
    EXPECT_EQ(scratch.Read("job.pcf"), written);
}

// Counting bytes from `first`, as many as asked.
std::vector<uint8_t> Counting(size_t count, unsigned first)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Images held as runs of rows, and rows with texts the user typed, through a
// job file and back: the same rows in the same runs, and a second save
// writes the same bytes.
TEST(RowRoundTrip, RunsOfRowsComeBackThroughAJob)
{
    const ScratchFolder scratch;
    const struct {
        const char* what;
        const char* fileName;
        std::string file;
        std::vector<ShapeData> typed; // when there is no image file
        size_t runs;
    } cases[] = {
        {"a contiguous image across a 64 KiB boundary",
         "across.hex",
         Record(4, 0, {0x08, 0x00}) + Record(0, 0xFFE0, Counting(16, 0)) +
             Record(0, 0xFFF0, Counting(16, 16)) + Record(4, 0, {0x08, 0x01}) +
             Record(0, 0x0000, Counting(16, 32)) + Record(0, 0x0010, Counting(5, 48)) +
             Record(1, 0, {}),
         {},
         2},
        {"an image with gaps",
         "gaps.hex",
         Record(0, 0x0000, Counting(16, 0)) + Record(0, 0x0010, Counting(16, 16)) +
             Record(0, 0x0100, Counting(16, 32)) + Record(0, 0x0200, Counting(16, 48)) +
             Record(0, 0x0210, Counting(16, 64)) + Record(1, 0, {}),
         {},
         3},
        {"mixed row lengths",
         "mixed.hex",
         Record(0, 0x0000, Counting(16, 0)) + Record(0, 0x0010, Counting(8, 16)) +
             Record(0, 0x0018, Counting(32, 24)) + Record(0, 0x0038, Counting(32, 56)) +
             Record(0, 0x0058, Counting(16, 88)) + Record(1, 0, {}),
         {},
         4},
        {"a binary image", "image.bin", std::string(1000, '\x5A'), {}, 2},
        {"typed texts inside a run",
         "",
         "",
         {MakeLine("0x08000000", {"00", "01"}), MakeLine("0x08000002", {"0a", "03"}),
          MakeLine("0x08000004", {"04", "0b"}), MakeLine("08000006", {"06", "07"}),
          MakeLine("0x08000008", {"08", "09"})},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedRows rows(c.typed);
        if (!c.file.empty()) {
            const ProgramFile image(scratch.Write(c.fileName, c.file));
            ASSERT_EQ(image.GetStatusText(), "SUCCESS") << image.GetErrorDetail();
            rows = image.GetRows();
        }
        EXPECT_EQ(rows->RunCount(), c.runs);

        const wxString path = scratch.Write("job.pcf", "{\"ProgramSettings\":{}}");
        ProgramConfigFile file(path);
        ProgramConfigRecord job = file.GetRecord();
        job.ProgramFlashData = rows;
        ASSERT_EQ(file.SaveRecord(job), ConfigSaveResult::Written);
        RewriteThroughTheRows(file, job);
        const std::string written = scratch.Read("job.pcf");

        ProgramConfigFile again(path);
        ASSERT_TRUE(again.IsOk()) << again.GetErrorDetail();
        const SharedRows& loaded = again.GetRecord().ProgramFlashData;
        EXPECT_EQ(loaded, rows);
        EXPECT_EQ(loaded.ToLines(), rows.ToLines());
        EXPECT_EQ(loaded->RunCount(), c.runs);
        RewriteThroughTheRows(again, again.GetRecord());
        EXPECT_EQ(scratch.Read("job.pcf"), written);
    }
}

} // namespace

namespace {

// Data sections are read straight from plain text; a comment anywhere sends
// the whole text through the JSON reader. Both ways must give the same job
// and word the same faults.
TEST(RowRoundTrip, PlainTextAndTheJsonReaderAgree)
{
    const ScratchFolder scratch;
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"a job with texts that are not canonical", kJobText},
        {"bad data: the first bad member by name is named",
         R"({"ProgramFlashData":{"Address0":"0","Data1":"zz","Address1":"0","Data0":"A5A"}})"},
        {"a missing address", R"({"ProgramEEPROMData":{"Address0":"","Data0":"A5"}})"},
        {"a member of another name is refused",
         R"({"ProgramFlashData":{"Address0":"10","Data0":"A5","Note":"x"},"ProgramSettings":{}})"},
        {"a section that is not an object", R"({"ProgramFlashData":"none"})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ProgramConfigFile plain(scratch.Write("plain.pcf", row.text));
        const ProgramConfigFile commented(scratch.Write("commented.pcf", "// job\n" + row.text));
        EXPECT_EQ(plain.GetLoadResult(), commented.GetLoadResult());
        EXPECT_EQ(plain.GetRecord(), commented.GetRecord());
        EXPECT_EQ(plain.GetErrorDetail().AfterFirst(':'),
                  commented.GetErrorDetail().AfterFirst(':'));
    }
}

} // namespace

namespace {

// The text JsonCpp's styled writer gives the document `text` holds, with the
// tab indentation and final line break a save uses.
std::string AsTheJsonWriterWritesIt(const std::string& text)
{
    Json::Value document;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &document, &errors))
        << errors;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, document) + "\n";
}

// A save writes the data sections itself, a piece at a time, for speed; the
// text must still be the JSON writer's to the byte: member order by name,
// indentation, separators, kept texts.
TEST(RowRoundTrip, ASaveWritesWhatTheJsonWriterWould)
{
    const ScratchFolder scratch;
    RowListBuilder rows;
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    uint32_t address = 0x08000000;
    // Every length up to 40, and more text than one written piece.
    for (size_t line = 0; line < 5000; ++line) {
        rows.AddRow(address, bytes.data(), line % 41);
        address += static_cast<uint32_t>(line % 41);
    }
    const struct {
        const char* what;
        std::string job;
        SharedRows flash;
    } cases[] = {
        {"texts kept as a file held them", kJobText, SharedRows()},
        {"an image's rows", "{\"ProgramSettings\":{}}", rows.Build()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const wxString path = scratch.Write("job.pcf", row.job);
        ProgramConfigFile file(path);
        ASSERT_TRUE(file.IsOk()) << file.GetErrorDetail();
        ProgramConfigRecord record = file.GetRecord();
        if (!row.flash.empty())
            record.ProgramFlashData = row.flash;
        RewriteThroughTheRows(file, record);
        const std::string written = scratch.Read("job.pcf");
        // Not EXPECT_EQ: a failure would print the whole text.
        EXPECT_TRUE(written == AsTheJsonWriterWritesIt(written));
        if (!row.flash.empty()) {
            // Lines 0 to 9 hold 45 bytes; line 2 starts 0x0B, 0x30.
            for (const char* member :
                 {"\n\t\t\"Address10\" : \"0x0800002D\",\n", "\n\t\t\"Data2\" : \"0B30\",\n"})
                EXPECT_NE(written.find(member), std::string::npos) << member;
        }
    }
}

} // namespace
