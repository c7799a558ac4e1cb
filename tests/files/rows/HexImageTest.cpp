// Intel HEX images read through ProgramFile: which lines each text gives and
// the status word it leaves.

#include "ImageText.h"
#include "ScratchFolder.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

struct HexCase {
    const char* what;
    // Written to the file as it stands, so each case spells out its own line ends, or leaves them
    // out.
    std::string text;
    // Not empty for many of the failing cases: a stop keeps the lines of the records before it,
    // and the bad record adds nothing.
    std::vector<ShapeData> lines;
    // Empty when the load leaves no word.
    std::string status;
};

// Lowers the whole record, so the address and checksum digits are tested in lower case along with
// the data.
std::string Lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A record whose last checksum digit is off by one.
std::string WithWrongChecksum(std::string record)
{
    // A last digit of 0 becomes 1 and any other becomes 0, so the result always differs from the
    // input. The record for byte 01 at 0x0010 ends in EE and comes back ending in E0. Pass the
    // record without its line break, or the break is replaced and the checksum stays right.
    record.back() = record.back() == '0' ? '1' : '0';
    return record;
}

// Positions count from the colon at 0: the byte count is at 1 and 2, the offset at 3 to 6, the
// type at 7 and 8, and the data starts at 9. Position 10 is therefore the second digit of the
// first data byte, and position 4 the second digit of the offset. The position must lie inside the
// record.
std::string WithCharacter(std::string record, size_t position, char c)
{
    record[position] = c;
    return record;
}

const std::string kEnd = EndRecord() + "\r\n";

// The status word depends on the end-of-file record: a text without one leaves no word even when
// its lines were read, so each case expecting success includes it. It need not come last, as the
// case with data after it shows.
std::vector<HexCase> Cases()
{
    // Put in front of the bad record in most stop cases, so that they also prove that earlier
    // lines survive the stop.
    const std::string sixteen = DataRecord(0x0000, Counting(16)) + "\r\n";
    const ShapeData sixteenLine = Line("0x00000000", Counting(16));
    // The address cases work out as 0x1234 shifted to 0x12340000 plus 0x5678, and 0x1234 times 16,
    // 0x12340, plus 0x10. For the limit, 0x3FFEFFF0 plus 16 bytes ends at 0x3FFF0000 and passes,
    // while a start one higher puts the last byte on that address and the whole record is dropped.
    // The record at 0xFFFFFFFF ends at 0x100000000, which 32 bits cannot hold: an end that wrapped
    // to 0 would seem to lie below the limit.
    return {
        {"records of 16, 8 and 32 bytes give lines of exactly those lengths",
         sixteen + DataRecord(0x0010, Counting(8, 0x40)) + "\r\n" +
             DataRecord(0x0018, Counting(32, 0x80)) + "\r\n" + kEnd,
         {sixteenLine, Line("0x00000010", Counting(8, 0x40)),
          Line("0x00000018", Counting(32, 0x80))},
         ImageStatus::kSuccess},
        {"an extended linear address is shifted left by 16 bits and added to the offset",
         HexRecord(4, 0, {0x12, 0x34}) + "\r\n" + DataRecord(0x5678, {0xAA}) + "\r\n" + kEnd,
         {Line("0x12345678", "AA")},
         ImageStatus::kSuccess},
        {"an extended segment address is multiplied by 16 and added to the offset",
         HexRecord(2, 0, {0x12, 0x34}) + "\r\n" + DataRecord(0x0010, {0xBB}) + "\r\n" + kEnd,
         {Line("0x00012350", "BB")},
         ImageStatus::kSuccess},
        {"a start segment address record carries no data and is passed over",
         sixteen + HexRecord(3, 0, {0x00, 0x00, 0x01, 0x00}) + "\r\n" + DataRecord(0x0010, {0x01}) +
             "\r\n" + kEnd,
         {sixteenLine, Line("0x00000010", "01")},
         ImageStatus::kSuccess},
        {"a start linear address record is passed over",
         HexRecord(5, 0, {0x08, 0x00, 0x01, 0x00}) + "\r\n" + sixteen + kEnd,
         {sixteenLine},
         ImageStatus::kSuccess},
        {"records written back to back without a separator are all read",
         DataRecord(0x0000, {0x01, 0x02}) + DataRecord(0x0002, {0x03}) + EndRecord(),
         {Line("0x00000000", "0102"), Line("0x00000002", "03")},
         ImageStatus::kSuccess},
        {"LF line ends read as CR LF ones do",
         DataRecord(0x0000, {0x01}) + "\n" + EndRecord() + "\n",
         {Line("0x00000000", "01")},
         ImageStatus::kSuccess},
        {"lower-case digits are read and the byte texts come out in upper case",
         Lower(DataRecord(0xABC0, {0xAB, 0xCD, 0xEF})) + "\r\n" + kEnd,
         {Line("0x0000ABC0", "ABCDEF")},
         ImageStatus::kSuccess},
        {"text between records is skipped",
         "; made by hand\r\n" + DataRecord(0x0000, {0x01}) + " trailing words\r\n\r\n" + kEnd,
         {Line("0x00000000", "01")},
         ImageStatus::kSuccess},
        {"data records without bytes add no line, wherever they point",
         DataRecord(0x0100, {}) + "\r\n" + DataRecord(0x0000, {0x01}) + "\r\n" +
             DataRecord(0xFFFF, {}) + "\r\n" + kEnd,
         {Line("0x00000000", "01")},
         ImageStatus::kSuccess},
        {"the largest byte count, 255, makes one line of 255 bytes",
         DataRecord(0x0000, Counting(255)) + "\r\n" + kEnd,
         {Line("0x00000000", Counting(255))},
         ImageStatus::kSuccess},
        {"records after the end-of-file record are still read",
         kEnd + DataRecord(0x0000, {0x01}) + "\r\n",
         {Line("0x00000000", "01")},
         ImageStatus::kSuccess},
        {"records far apart make two lines and nothing for the gap",
         DataRecord(0x0000, {0x01}) + "\r\n" + HexRecord(4, 0, {0x3F, 0xFE}) + "\r\n" +
             DataRecord(0xFFF0, {0x02}) + "\r\n" + kEnd,
         {Line("0x00000000", "01"), Line("0x3FFEFFF0", "02")},
         ImageStatus::kSuccess},
        {"data ending right at the address limit is accepted",
         HexRecord(4, 0, {0x3F, 0xFE}) + "\r\n" + DataRecord(0xFFF0, Counting(16)) + "\r\n" + kEnd,
         {Line("0x3FFEFFF0", Counting(16))},
         ImageStatus::kSuccess},
        {"data whose last byte lies at the limit stops the load",
         sixteen + HexRecord(4, 0, {0x3F, 0xFE}) + "\r\n" + DataRecord(0xFFF1, Counting(16)) +
             "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kOverAddress},
        {"data starting past the limit stops the load",
         HexRecord(4, 0, {0xFF, 0xFF}) + "\r\n" + DataRecord(0xFFFF, {0x01}) + "\r\n" + kEnd,
         {},
         ImageStatus::kOverAddress},
        {"a wrong checksum stops the load; lines before it stay, records after it are not read",
         sixteen + WithWrongChecksum(DataRecord(0x0010, {0x01})) + "\r\n" +
             DataRecord(0x0020, {0x02}) + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"an unsupported record type stops the load",
         sixteen + HexRecord(6, 0, {}) + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"a non-hexadecimal digit in the data stops the load",
         sixteen + WithCharacter(DataRecord(0x0010, {0x01, 0x02}), 10, 'G') + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"a non-hexadecimal digit in the header stops the load",
         sixteen + WithCharacter(DataRecord(0x0010, {0x01}), 4, 'x') + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"a record cut short by the end of the file stops the load",
         sixteen + DataRecord(0x0010, Counting(16)).substr(0, 20),
         {sixteenLine},
         ImageStatus::kFormatError},
        {"a header cut short by the end of the file stops the load",
         sixteen + ":1000",
         {sixteenLine},
         ImageStatus::kFormatError},
        {"a byte count larger than the record stops the load",
         sixteen + ":FF000000" + std::string(20, '0') + "\r\n" + kEnd,
         {sixteenLine},
         ImageStatus::kFormatError},
        {"an address record without its address stops the load",
         HexRecord(4, 0, {}) + "\r\n" + sixteen + kEnd,
         {},
         ImageStatus::kFormatError},
        {"without an end-of-file record the lines are read but no word is left",
         sixteen,
         {sixteenLine},
         ""},
        {"text without any record gives no line and no word", "nothing here\r\n", {}, ""},
        {"an empty file", "", {}, ImageStatus::kFileEmpty},
    };
}

TEST(HexImage, TextsGiveTheirLinesAndStatus)
{
    ScratchFolder scratch;
    for (const HexCase& row : Cases()) {
        SCOPED_TRACE(row.what);
        // The constructor does the load, so the rows, status and detail can be asked for right
        // away.
        ProgramFile image(scratch.Write("image.hex", row.text));
        EXPECT_EQ(image.GetRows(), row.lines);
        EXPECT_EQ(image.GetStatusText(), wxString(row.status));
        // Holds for each case, stopped loads and the empty file included, so IsOk does not tell a
        // complete image from a partial one; the status text does.
        EXPECT_TRUE(image.IsOk());
    }
}

TEST(HexImage, StopSaysWhereAndQuotesTheRecord)
{
    ScratchFolder scratch;
    // Kept without its line break, because the message is expected to quote the record alone, from
    // the colon to the last checksum digit.
    const std::string bad = WithWrongChecksum(DataRecord(0x0010, {0x01}));
    ProgramFile image(scratch.Write("image.hex", DataRecord(0, {0x00}) + "\r\n" + bad + "\r\n"));
    const wxString detail = image.GetErrorDetail();
    EXPECT_TRUE(detail.Contains("image.hex line 2")) << detail;
    EXPECT_TRUE(detail.Contains("\"" + bad + "\"")) << detail;
}

} // namespace
