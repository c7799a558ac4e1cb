// ELF images through ProgramFile, as the engine loads them: libelf parses the
// headers, our code places the sections, and whatever the headers say, every
// byte placed comes from the file and lies below the address limit.

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("image.elf");
    const std::string input = AsText(data, size);
    scratch.Write(input);
    const ProgramFile file(scratch.Path());
    FUZZ_CHECK(file.IsOk(), "an image object is always usable");
    const std::vector<ShapeData> lines = file.GetRows().ToLines();
    CheckImageLines(lines, kImageAddressLimit);

    const std::string status = file.GetStatusText().ToStdString();
    FUZZ_CHECK(status == ImageStatus::kSuccess || status == ImageStatus::kFormatError ||
                   status == ImageStatus::kOverAddress || status == ImageStatus::kFileEmpty,
               "status \"" + status + "\"");
    FUZZ_CHECK((status == ImageStatus::kFileEmpty) == input.empty(),
               "FILE_EMPTY for an empty file");
    FUZZ_CHECK(input.compare(0, 4,
                             "\x7F"
                             "ELF") == 0 ||
                   status != ImageStatus::kSuccess,
               "only an ELF file is read");
    // A refusal is whole: libelf's view is checked before any byte is placed.
    FUZZ_CHECK((status == ImageStatus::kSuccess) == !lines.empty(),
               "lines exactly when the read succeeded");
    FUZZ_CHECK((status == ImageStatus::kSuccess || status == ImageStatus::kFileEmpty) ==
                   file.GetErrorDetail().empty(),
               "a refusal says why, and only a refusal");
    for (const ShapeData& line : lines) {
        FUZZ_CHECK(line.bytes.size() <= 16, "lines of at most 16 bytes");
        std::string bytes;
        for (const ByteText& byte : line.bytes)
            bytes += static_cast<char>(std::stoul(byte.str(), nullptr, 16));
        FUZZ_CHECK(input.find(bytes) != std::string::npos, "a line's bytes come from the file");
    }
    return 0;
}
