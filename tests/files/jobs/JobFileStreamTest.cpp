// Job files as a save writes them are read a piece at a time, their data
// sections decoded straight into rows; anything else is read whole. A comment
// anywhere sends a text the whole way, so each text here is read both ways and
// must give the same job and word the same faults.

#include "ConfigFixture.h"
#include "ScratchFolder.h"
#include "jobs/ConfigDataStream.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Flash(const std::string& members)
{
    return R"({"ProgramFlashData":{)" + members + R"(},"ProgramSettings":{"Verify":true}})";
}

void ExpectBothWaysAgree(const ScratchFolder& scratch, const std::string& text, bool pieceByPiece)
{
    PreparedDataSections prepared;
    std::string rest;
    EXPECT_EQ(StreamDataSections(scratch.Write("streamed.pcf", text), prepared, rest) ==
                  StreamedConfig::Read,
              pieceByPiece);
    const ProgramConfigFile streamed(scratch.Write("streamed.pcf", text));
    const ProgramConfigFile whole(scratch.Write("whole.pcf", text + "\n// read whole"));
    EXPECT_EQ(streamed.GetLoadResult(), whole.GetLoadResult());
    EXPECT_EQ(streamed.GetRecord(), whole.GetRecord());
    EXPECT_EQ(streamed.GetErrorDetail().AfterFirst(':'), whole.GetErrorDetail().AfterFirst(':'));
}

TEST(JobFileStream, ReadPieceByPieceAndWholeTheJobIsTheSame)
{
    const ScratchFolder scratch;
    // Which texts are read piece by piece is checked too: a fast way that
    // never runs would pass the comparison.
    constexpr bool kPieces = true, kWhole = false;
    const struct {
        const char* what;
        bool pieceByPiece;
        std::string text;
    } rows[] = {
        {"lines named out of their order", kPieces,
         Flash(R"("Data2":"0A0B","Address0":"0x08000000","Data0":"0102","Address2":"0x08000004",)"
               R"("Address1":"0x08000002","Data1":"0304")")},
        {"lines of different lengths and an empty one", kPieces,
         Flash(R"("Address0":"0x00000000","Data0":"01020304","Address1":"0x00000004","Data1":"05",)"
               R"("Address2":"0x00000005","Data2":"060708090A0B","Address3":"0x0000000B",)"
               R"("Data3":"")")},
        {"a last line shorter than the others", kPieces,
         Flash(R"("Address0":"0x00000000","Data0":"01020304","Address1":"0x00000004",)"
               R"("Data1":"05060708","Address2":"0x00000008","Data2":"09")")},
        {"the first line met shorter than the others", kPieces,
         Flash(R"("Address2":"0x00000008","Data2":"09","Address0":"0x00000000","Data0":"01020304",)"
               R"("Address1":"0x00000004","Data1":"05060708")")},
        {"an empty section", kPieces, Flash("")},
        {"both sections", kPieces,
         R"({"ProgramEEPROMData":{"Address0":"0x00000000","Data0":"FF"},)"
         R"("ProgramFlashData":{"Address0":"0x08000000","Data0":"00"}})"},
        {"a line given twice", kWhole,
         Flash(R"("Address0":"0x00000000","Data0":"01","Address0":"0x00000001","Data0":"02")")},
        {"a line missing", kWhole,
         Flash(R"("Address0":"0x00000000","Data0":"01","Address2":"0x00000002",)"
               R"("Data2":"02")")},
        {"a line number with a leading zero", kWhole,
         Flash(R"("Address01":"0x00000000","Data01":"01","Address0":"0x00000000","Data0":"01")")},
        {"a member of another name", kWhole,
         Flash(R"("Address0":"0x00000000","Data0":"01","Note":"x")")},
        {"a section named twice", kWhole,
         R"({"ProgramFlashData":{"Address0":"0x00000000","Data0":"01"},)"
         R"("ProgramFlashData":{"Address0":"0x00000010","Data0":"02"}})"},
        {"bad data after good lines", kWhole,
         Flash(R"("Address0":"0x00000000","Data0":"01","Address1":"0x00000001","Data1":"A5A")")},
        {"bytes in lower case", kWhole, Flash(R"("Address0":"0x00000000","Data0":"ab")")},
        {"an address without its prefix", kWhole, Flash(R"("Address0":"08000000","Data0":"AB")")},
        {"a trailing comma in a section", kWhole,
         Flash(R"("Address0":"0x00000000","Data0":"01",)")},
        {"a line number of nineteen digits", kWhole,
         Flash(R"("Address1000000000000000000":"0x00000000","Data0":"01","Address0":"0x0")")},
        {"a line past the file's size", kWhole,
         Flash(R"("Address99999999":"0x00000000","Data99999999":"01")")},
        {"an escape in a value", kWhole, Flash(R"("Address0":"0x00000000","Data0":"0\u0031")")},
        {"a syntax fault after a section with CR line ends", kPieces,
         "{\r\"ProgramFlashData\" : {\r\t\"Address0\" : \"0x00000000\",\r\t\"Data0\" : \"01\"\r   "
         "},\r\"ProgramSettings\" : {\"Verify\" : tru }}"},
        {"a syntax fault after a section with CR LF line ends", kPieces,
         "{\r\n\"ProgramFlashData\" : {\r\n\t\"Address0\" : \"0x00000000\",\r\n\t\"Data0\" : "
         "\"01\"\r\n\t},\r\n\"ProgramSettings\" : {\"Verify\" : tru }}"},
        {"a syntax fault after a section with a lone CR before an LF", kPieces,
         "{\"ProgramFlashData\" : {\"Address0\"\r: \"0x00000000\", \n\"Data0\"\n:\r\"01\"}, "
         "\"ProgramSettings\" : {\"Verify\" : tru }}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectBothWaysAgree(scratch, row.text, row.pieceByPiece);
    }
}

// Long lines and addresses are decoded many digits at once: a character
// just outside the digits anywhere in them still sends the file the whole
// way, where it is worded.
TEST(JobFileStream, ABadCharacterInALongLineOrAnAddressIsReadTheWholeWay)
{
    const ScratchFolder scratch;
    const std::string good = "000102030405060708090A0B0C0D0E0F1011121314151617"; // 24 bytes
    for (const std::string bad : {"/", ":", "@", "G", "`", "a", "\xC3\xA9", " ", "\""}) {
        for (const size_t at : {size_t(0), size_t(15), size_t(47)}) {
            SCOPED_TRACE("'" + bad + "' at " + std::to_string(at));
            std::string data = good;
            data.replace(at, bad.size(), bad);
            ExpectBothWaysAgree(scratch,
                                Flash(R"("Address0":"0x00000000","Data0":")" + data + "\""), false);
        }
        for (const size_t at : {size_t(2), size_t(5), size_t(9)}) {
            SCOPED_TRACE("'" + bad + "' in an address at " + std::to_string(at));
            std::string address = "0x08000000";
            address.replace(at, bad.size(), bad);
            ExpectBothWaysAgree(scratch, Flash(R"("Address0":")" + address + R"(","Data0":"01")"),
                                false);
        }
    }
}

// A job of many pieces: lines of every length up to 40 bytes, so members fall
// across the pieces anywhere, and one line longer than a piece, which is read
// the whole way.
TEST(JobFileStream, LargeJobsReadBackAsSaved)
{
    const ScratchFolder scratch;
    for (const size_t longLine : {size_t(0), size_t(700 * 1024)}) {
        SCOPED_TRACE(longLine);
        ProgramConfigRecord record = JobRecord();
        // A choice option is written by its choice index, which a load does
        // not read back; the rows are what this is about.
        record.ProgramOptionsData.clear();
        RowListBuilder rows;
        uint32_t address = 0x08000000;
        std::vector<uint8_t> bytes(std::max<size_t>(longLine, 41));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 31 + 7);
        for (size_t line = 0; line < 60000; ++line) {
            const size_t length = line == 30000 && longLine > 0 ? longLine : line % 41;
            rows.AddRow(address, bytes.data(), length);
            address += static_cast<uint32_t>(length);
        }
        record.ProgramFlashData = rows.Build();
        const wxString path = scratch.Write("large.pcf", "{\"ProgramSettings\":{}}");
        ASSERT_EQ(ProgramConfigFile(path).SaveRecord(record), ConfigSaveResult::Written);
        PreparedDataSections prepared;
        std::string rest;
        EXPECT_EQ(StreamDataSections(path, prepared, rest) == StreamedConfig::Read, longLine == 0);
        const ProgramConfigFile again(path);
        ASSERT_TRUE(again.IsOk()) << again.GetErrorDetail();
        // Not EXPECT_EQ: a failure would print every row.
        EXPECT_TRUE(again.GetRecord() == record);
    }
}

} // namespace
