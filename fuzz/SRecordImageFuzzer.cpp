// Motorola S-record images through ProgramFile, as the engine loads them.
// Built twice: as it is, and with VELK_FUZZ_REPAIR_CHECKSUMS, which gives
// every record the checksum it needs before the read, so that mutated records
// get past the checksum test to the code behind it.

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"
#include "rows/SRecordImageReader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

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
    return (high | low) < 0 ? -1 : high << 4 | low;
}

std::string HexByte(size_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFF));
    return text;
}

// Every hexadecimal letter in lower case; the record mark "S" stays.
std::string LowerDigits(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsRecordStart(const std::string& text, size_t at, const char* types)
{
    return text[at] == 'S' && at + 1 < text.size() &&
           std::string(types).find(text[at + 1]) != std::string::npos;
}

// Writes the right checksum into every record whose count and bytes are
// digits, scanning as the reader does: a record read is passed over whole.
[[maybe_unused]] std::string RepairChecksums(std::string text)
{
    for (size_t at = 0; at < text.size();) {
        const int count = IsRecordStart(text, at, "01235789") ? ByteAt(text, at + 2) : -1;
        const size_t length = 4 + 2 * static_cast<size_t>(std::max(count, 0));
        unsigned sum = static_cast<unsigned>(std::max(count, 0));
        bool digits = count >= 2 && at + length <= text.size();
        for (size_t byte = at + 4; digits && byte < at + length - 2; byte += 2) {
            const int value = ByteAt(text, byte);
            digits = value >= 0;
            sum += static_cast<unsigned>(value);
        }
        if (!digits) {
            ++at;
            continue;
        }
        text.replace(at + length - 2, 2, HexByte(0xFF - (sum & 0xFF)));
        at += length;
    }
    return text;
}

// Whether the text holds a record that can end an image: a start record or
// a count record.
bool HasEndingRecord(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at)
        if (IsRecordStart(text, at, "56789") && ByteAt(text, at + 2) >= 0)
            return true;
    return false;
}

// Each line comes from a data record of its bytes, in file order.
void CheckLinesFromRecords(const std::vector<ShapeData>& lines, const std::string& text)
{
    const std::string lower = LowerDigits(text);
    size_t from = 0;
    for (const ShapeData& line : lines) {
        const std::string digits = LowerDigits(LineDigits(line));
        size_t at = lower.find('S', from);
        for (; at != std::string::npos; at = lower.find('S', at + 1)) {
            if (!IsRecordStart(lower, at, "123"))
                continue;
            const size_t addressBytes = static_cast<size_t>(lower[at + 1] - '0') + 1;
            const size_t dataAt = at + 4 + 2 * addressBytes;
            if (ByteAt(lower, at + 2) == static_cast<int>(addressBytes + line.bytes.size() + 1) &&
                lower.compare(dataAt, digits.size(), digits) == 0)
                break;
        }
        FUZZ_CHECK(at != std::string::npos,
                   "line " + line.address + " matches a data record after the one before it");
        from = at + 1;
    }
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
    FUZZ_CHECK(status != ImageStatus::kSuccess || HasEndingRecord(text),
               "SUCCESS only with a start or count record");
    FUZZ_CHECK(stopped != detail.empty(), "a stop says where, and only a stop");
    if (stopped) {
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
    const ShapeData& cut = lines[(size + (size > 0 ? data[0] : 0)) % lines.size()];
    const uint64_t end = LineAddress(cut) + cut.bytes.size();
    const uint64_t limit = end - 1;
    RowListBuilder limitedRows;
    const ImageReadResult result = SRecordImageReader(limit).Read(file.GetFileName(), limitedRows);
    const std::vector<ShapeData> limited = SharedRows(limitedRows.Build()).ToLines();
    CheckImageLines(limited, limit);
    FUZZ_CHECK(
        limited.size() < lines.size() && std::equal(limited.begin(), limited.end(), lines.begin()),
        "the lines under a smaller limit begin the full read's lines and stop before the cut");
    FUZZ_CHECK(result.status != nullptr && std::string(result.status) == ImageStatus::kOverAddress,
               "a read cut short by the limit says OVER_ADDRESS");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("image.srec");
    static const ScratchFile lowerScratch("IMAGE.S37");
    std::string text = AsText(data, size);
#ifdef VELK_FUZZ_REPAIR_CHECKSUMS
    text = RepairChecksums(text);
#endif
    scratch.Write(text);
    const ProgramFile file(scratch.Path());
    FUZZ_CHECK(file.IsOk(), "an image object is always usable");
    const std::vector<ShapeData> lines = file.GetRows().ToLines();
    CheckImageLines(lines, kImageAddressLimit);
    FUZZ_CHECK(lines.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), 'S')),
               "no more lines than records");
    CheckLinesFromRecords(lines, text);
    CheckStatus(file, text);
    CheckSmallerLimit(file, lines, data, size);

    // Hexadecimal digits read alike in either case, and every S-record
    // extension names the same reader.
    lowerScratch.Write(LowerDigits(text));
    const ProgramFile lower(lowerScratch.Path());
    FUZZ_CHECK(lower.GetRows() == lines && lower.GetStatusText() == file.GetStatusText() &&
                   lower.GetComment() == file.GetComment(),
               "a copy with lower-case digits reads the same");
    return 0;
}
