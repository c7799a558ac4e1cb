// Intel HEX images through ProgramFile, as the engine loads them. Built twice:
// as it is, and with VELK_FUZZ_REPAIR_CHECKSUMS, which gives every record the
// checksum it needs before the read, so that mutated records get past the
// checksum test to the code behind it.

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "rows/HexImageReader.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Any other character gives -1, and ByteAt relies on that being negative.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte at `at` written as two digits, or -1.
int ByteAt(const std::string& text, size_t at)
{
    if (at + 2 > text.size())
        return -1;
    const int high = DigitValue(text[at]);
    const int low = DigitValue(text[at + 1]);
    // ORing with -1 leaves the sign bit set, so one test catches a bad digit in either half. "3A"
    // gives 3 << 4 | 10 = 58.
    return (high | low) < 0 ? -1 : high << 4 | low;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string HexByte(size_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFF));
    return text;
}

// Writes the right checksum into every record whose header and data are
// digits, scanning as the reader does: a record read is passed over whole.
[[maybe_unused]] std::string RepairChecksums(std::string text)
{
    for (size_t at = 0; at < text.size();) {
        if (text[at] != ':') {
            ++at;
            continue;
        }
        const int count = ByteAt(text, at + 1);
        // Eleven characters are fixed: the colon, two digits of count, four of address, two of
        // type and two of checksum. A count of 16 adds 32 and makes 43. A failed count of -1 is
        // raised to 0, since the cast would turn it into a huge size.
        const size_t length = 11 + 2 * static_cast<size_t>(std::max(count, 0));
        unsigned sum = 0;
        bool digits = count >= 0 && at + length <= text.size();
        // The sum stops short of the checksum, whose old characters need not be digits. A bad pair
        // ends the loop, and the sum it spoiled is not used.
        for (size_t byte = at + 1; digits && byte < at + length - 2; byte += 2) {
            const int value = ByteAt(text, byte);
            digits = value >= 0;
            sum += static_cast<unsigned>(value);
        }
        if (!digits) {
            // One character only, so that a colon inside the broken record can still start a good
            // one.
            ++at;
            continue;
        }
        // The checksum is the two's complement of the sum: ":00000001" adds up to 1, and 0x100 - 1
        // gives "FF". When the low byte is 0, HexByte cuts 0x100 to "00". Two characters replace
        // two, so no later offset moves.
        text.replace(at + length - 2, 2, HexByte(0x100 - (sum & 0xFF)));
        at += length;
    }
    return text;
}

// Whether the text holds an end-of-file record's header anywhere.
bool HasEndRecord(const std::string& text)
{
    // Data and checksum are not looked at, so a true answer does not mean that the reader accepts
    // the record. CheckStatus needs only a condition that SUCCESS implies.
    for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1))
        if (ByteAt(text, at + 1) >= 0 && ByteAt(text, at + 3) >= 0 && ByteAt(text, at + 5) >= 0 &&
            ByteAt(text, at + 7) == 1)
            return true;
    return false;
}

// Each line comes from a data record of its length and bytes, in file order.
void CheckLinesFromRecords(const std::vector<ShapeData>& lines, const std::string& text)
{
    const std::string upper = Upper(text);
    size_t from = 0;
    for (const ShapeData& line : lines) {
        const std::string header = HexByte(line.bytes.size());
        const std::string digits = LineDigits(line);
        size_t at = upper.find(':', from);
        // Counted from the colon, the length is at 1, the type at 7 and the data at 9; the address
        // at 3 is not compared. The size test comes first because compare throws when its start
        // lies past the end.
        for (; at != std::string::npos; at = upper.find(':', at + 1))
            if (at + 9 + digits.size() <= upper.size() && upper.compare(at + 1, 2, header) == 0 &&
                upper.compare(at + 7, 2, "00") == 0 &&
                upper.compare(at + 9, digits.size(), digits) == 0)
                break;
        FUZZ_CHECK(at != std::string::npos,
                   "line " + line.address + " matches a data record after the one before it");
        // Two equal lines therefore need two records. Taking the earliest match leaves the most
        // records for the lines that follow.
        from = at + 1;
    }
}

// The sum is the address just after the last byte and may equal the limit: 16 bytes at 0x100 end
// at 0x110, which passes 0x10F but not 0x110.
bool PassesLimit(const ShapeData& line, uint64_t limit)
{
    return LineAddress(line) + line.bytes.size() > limit;
}

void CheckStatus(const ProgramFile& file, const std::string& text)
{
    const std::string status = file.GetStatusText().ToStdString();
    const wxString detail = file.GetErrorDetail();
    const bool stopped = status == ImageStatus::kFormatError || status == ImageStatus::kOverAddress;
    FUZZ_CHECK(stopped || status.empty() || status == ImageStatus::kSuccess ||
                   status == ImageStatus::kFileEmpty,
               "status \"" + status + "\"");
    FUZZ_CHECK((status == ImageStatus::kFileEmpty) == text.empty(), "FILE_EMPTY for an empty file");
    FUZZ_CHECK(status != ImageStatus::kSuccess || HasEndRecord(text),
               "SUCCESS only with an end-of-file record");
    FUZZ_CHECK(stopped != detail.empty(), "a stop says where, and only a stop");
    if (stopped) {
        // "PATH line N: why: record"
        const wxString prefix = file.GetFileName() + " line ";
        FUZZ_CHECK(detail.StartsWith(prefix), "the detail names the file: " + detail.ToStdString());
        unsigned long line = 0;
        FUZZ_CHECK(detail.Mid(prefix.length()).BeforeFirst(':').ToULong(&line) && line >= 1 &&
                       line <= 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')),
                   "the detail names a line of the file: " + detail.ToStdString());
    }
}

// A smaller address limit stops the read at the first line past it and keeps
// every line before it.
void CheckSmallerLimit(const ProgramFile& file, const std::vector<ShapeData>& lines,
                       const uint8_t* data, size_t size)
{
    if (lines.empty())
        return;
    // The input itself picks the line, so repeating it cuts at the same place: 40 bytes beginning
    // with ':' (58) and three lines give 98 % 3 = 2, the third line. The return above keeps the
    // divisor from being zero.
    const ShapeData& cut = lines[(size + (size > 0 ? data[0] : 0)) % lines.size()];
    const uint64_t end = LineAddress(cut) + cut.bytes.size();
    // For a line without bytes at address 0, end - 1 would wrap round to the largest value.
    if (end == 0)
        return;
    const uint64_t limit = end - 1;
    RowListBuilder limitedRows;
    // This reads the file again by its name, so it must still hold the text that `file` was loaded
    // from.
    const ImageReadResult result = HexImageReader(limit).Read(file.GetFileName(), limitedRows);
    const std::vector<ShapeData> limited = SharedRows(limitedRows.Build()).ToLines();
    CheckImageLines(limited, limit);
    // The size test must come first, or std::equal could read past the end of `lines`.
    FUZZ_CHECK(limited.size() <= lines.size() &&
                   std::equal(limited.begin(), limited.end(), lines.begin()),
               "the lines under a smaller limit begin the full read's lines");
    const std::string status = result.status == nullptr ? "" : result.status;
    const std::string fullStatus = file.GetStatusText().ToStdString();
    // The first missing line is tested, not the chosen one, because an earlier line may reach past
    // the limit too.
    if (limited.size() < lines.size()) {
        FUZZ_CHECK(status == ImageStatus::kOverAddress && PassesLimit(lines[limited.size()], limit),
                   "a read cut short by the limit says OVER_ADDRESS at a line past it");
    } else if (status == ImageStatus::kOverAddress) {
        FUZZ_CHECK(fullStatus == ImageStatus::kOverAddress,
                   "OVER_ADDRESS without a line past the limit");
    } else {
        FUZZ_CHECK(status == fullStatus, "the limit changes the status of a read it does not cut");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("image.hex");
    static const ScratchFile upperScratch("IMAGE.HEX");
    std::string text = AsText(data, size);
#ifdef VELK_FUZZ_REPAIR_CHECKSUMS
    text = RepairChecksums(text);
#endif
    scratch.Write(text);
    const ProgramFile file(scratch.Path());
    FUZZ_CHECK(file.IsOk(), "an image object is always usable");
    const std::vector<ShapeData> lines = file.GetRows().ToLines();
    CheckImageLines(lines, kImageAddressLimit);
    FUZZ_CHECK(lines.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), ':')),
               "no more lines than records");
    CheckLinesFromRecords(lines, text);
    CheckStatus(file, text);
    CheckSmallerLimit(file, lines, data, size);

    // Hexadecimal digits read alike in either case.
    upperScratch.Write(Upper(text));
    const ProgramFile upper(upperScratch.Path());
    // The error detail is not compared, since it carries the file name and the two names differ.
    FUZZ_CHECK(upper.GetRows() == lines && upper.GetStatusText() == file.GetStatusText(),
               "an upper-case copy reads the same");
    return 0;
}
