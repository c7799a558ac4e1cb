// Raw binary images through ProgramFile, and through the reader with a small
// address limit so that the limit's edge is reached with small inputs. Every
// byte of a binary file is data, so the expected lines follow from the input.

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "rows/BinaryImageReader.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first `count` bytes of the input in lines of 16, each at its offset.
std::vector<ShapeData> ExpectedLines(const uint8_t* data, size_t count)
{
    std::vector<ShapeData> lines;
    for (size_t offset = 0; offset < count; ++offset) {
        if (offset % BinaryImageReader::kBytesPerLine == 0)
            lines.emplace_back().address = FormatAddressText(static_cast<uint32_t>(offset));
        lines.back().bytes.push_back(ByteText::FromByte(data[offset]));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("image.bin");
    scratch.Write(data, size);

    const ProgramFile file(scratch.Path());
    FUZZ_CHECK(file.IsOk(), "an image object is always usable");
    CheckImageLines(file.GetRows().ToLines(), kImageAddressLimit + 1);
    FUZZ_CHECK(file.GetRows() == ExpectedLines(data, size), "16 bytes a line, at their offsets");
    FUZZ_CHECK(file.GetStatusText() ==
                   (size == 0 ? ImageStatus::kFileEmpty : ImageStatus::kSuccess),
               "status " + file.GetStatusText().ToStdString());
    FUZZ_CHECK(file.GetErrorDetail().empty(), "a whole read has nothing to explain");

    // Offsets up to the limit hold bytes; a byte past it stops the read and
    // drops the unfinished line.
    const uint64_t limit = size == 0 ? 0 : (data[0] + size) % (size + 20);
    RowListBuilder limitedRows;
    const ImageReadResult result = BinaryImageReader(limit).Read(scratch.Path(), limitedRows);
    const std::vector<ShapeData> limited = SharedRows(limitedRows.Build()).ToLines();
    CheckImageLines(limited, limit + 1);
    if (size > limit) {
        const size_t whole = static_cast<size_t>(limit + 1) / BinaryImageReader::kBytesPerLine *
                             BinaryImageReader::kBytesPerLine;
        FUZZ_CHECK(limited == ExpectedLines(data, whole), "the whole lines before the limit");
        FUZZ_CHECK(std::string(result.status) == ImageStatus::kOverAddress, "OVER_ADDRESS");
        FUZZ_CHECK(!result.detail.empty(), "the stop says where");
    } else {
        FUZZ_CHECK(limited == file.GetRows(), "a limit the file stays within changes nothing");
        FUZZ_CHECK(std::string(result.status) == file.GetStatusText(), "the same status");
    }
    return 0;
}
