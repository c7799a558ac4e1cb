// ELF executables linked with ld from binaries, read through ProgramFile:
// their bytes are what objcopy -O binary takes from them, each section at its
// load address; files without loadable contents are refused.

#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The image's bytes from its lowest address on, gaps as zeros: the form
// objcopy -O binary writes.
std::string Flattened(const RowList& rows, uint32_t& lowest)
{
    lowest = UINT32_MAX;
    uint64_t end = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        lowest = std::min(lowest, rows.Address(row));
        end = std::max<uint64_t>(end, uint64_t{rows.Address(row)} + rows.Length(row));
    }
    if (rows.empty())
        return {};
    std::string bytes(static_cast<size_t>(end - lowest), '\0');
    for (size_t row = 0; row < rows.size(); ++row)
        std::copy(rows.Values(row), rows.Values(row) + rows.Length(row),
                  bytes.begin() + (rows.Address(row) - lowest));
    return bytes;
}

// The ELF file without its section table, as some strip tools leave one:
// the header's section table offset, count and name index zeroed.
std::string WithoutSectionTable(std::string elf)
{
    const bool is64 = elf.size() > 4 && elf[4] == 2;
    const size_t offsetField = is64 ? 0x28 : 0x20;
    const size_t countField = is64 ? 0x3C : 0x30;
    elf.replace(offsetField, is64 ? 8 : 4, is64 ? 8 : 4, '\0');
    elf.replace(countField, 4, 4, '\0');
    return elf;
}

// Binaries as objects of each section kind the cases link.
class ElfImage : public testing::Test {
protected:
    void SetUp() override
    {
        m_scratch.Write("code.bin", RandomBytes(5000, 1));
        m_scratch.Write("data.bin", RandomBytes(300, 2));
        m_scratch.Write("table.bin", RandomBytes(70, 3));
    }

    std::string Path(const char* name) const { return m_scratch.PathOf(name).utf8_string(); }

    // Runs the shell command in the scratch folder.
    void Run(const std::string& command) const
    {
        ASSERT_EQ(0, RunShell("cd '" + Path("") + "' && " + command)) << command;
    }

    // An object holding the binary as one section.
    void Object(const char* binary, const char* object, const char* format, const char* section,
                const char* flags) const
    {
        Run(std::string("objcopy -I binary -O ") + format + " --rename-section .data=" + section +
            "," + flags + " " + binary + " " + object);
    }

    ScratchFolder m_scratch;
};

constexpr const char* kCode = "alloc,load,readonly,code,contents";
constexpr const char* kData = "alloc,load,data,contents";

TEST_F(ElfImage, BytesAreWhatObjcopyTakesAtTheLoadAddresses)
{
    // Flash and RAM, with the data copied from Flash to RAM at start, and a
    // table in a section of its own past a gap.
    m_scratch.Write("flash.ld", R"(
MEMORY { FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 1M
         RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K }
SECTIONS {
  .text : { *(.text) } > FLASH
  .table 0x08010000 : { *(.table) } > FLASH
  .data : { *(.data) } > RAM AT> FLASH
  .bss (NOLOAD) : { . = . + 256; } > RAM
}
)");
    Object("code.bin", "code32.o", "elf32-i386", ".text", kCode);
    Object("data.bin", "data32.o", "elf32-i386", ".data", kData);
    Object("table.bin", "table32.o", "elf32-i386", ".table", kData);
    Object("code.bin", "code64.o", "elf64-x86-64", ".text", kCode);
    m_scratch.Write("big.ld", "SECTIONS { . = 0x10000; .text : { *(.data) } }\n");

    struct Row {
        const char* what;
        const char* link;
        uint32_t lowest;
        const char* objcopyInput;
        // Without the section table: where the bytes start. A segment's
        // padding between the headers and the code then reads as zeros.
        uint32_t strippedLowest;
    };
    const std::vector<Row> rows = {
        {"32-bit, data loaded in Flash but run in RAM (AT>), a table past a gap",
         "ld -m elf_i386 -T flash.ld code32.o data32.o table32.o -o image.elf", 0x08000000, "",
         0x08000000},
        {"64-bit, the headers in a segment of their own",
         "ld -m elf_x86_64 -z separate-code -e 0 -Ttext-segment=0x08000000 code64.o -o image.elf",
         0x08001000, "", 0x08001000},
        {"64-bit, the headers in the segment of the code",
         "ld -m elf_x86_64 -z noseparate-code -e 0 -Ttext-segment=0x08000000 code64.o -o "
         "image.elf",
         0x08000078, "", 0x08000078},
        {"64-bit, below 64 KiB", "ld -m elf_x86_64 -e 0 -Ttext=0x400 code64.o -o image.elf", 0x400,
         "", 0x78},
        {"32-bit big-endian",
         "ld -m elf_i386 --oformat elf32-big -T big.ld -b binary code.bin -o "
         "image.elf",
         0x10000, "-I elf32-big", 0x10000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Run(row.link);
        Run(std::string("objcopy ") + row.objcopyInput + " -O binary image.elf expected.bin");
        ProgramFile image(m_scratch.PathOf("image.elf"));
        EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess) << image.GetErrorDetail();
        uint32_t lowest = 0;
        const std::string bytes = Flattened(*image.GetRows(), lowest);
        EXPECT_EQ(lowest, row.lowest);
        EXPECT_TRUE(bytes == m_scratch.Read("expected.bin"))
            << bytes.size() << " bytes read, objcopy took "
            << m_scratch.Read("expected.bin").size();
        // Lines of 16 bytes from each section's start.
        EXPECT_EQ(image.GetRows()->Length(0), 16u);

        // Without the section table the loadable segments say the same, less
        // the headers a segment holds.
        m_scratch.Write("stripped.elf", WithoutSectionTable(m_scratch.Read("image.elf")));
        ProgramFile stripped(m_scratch.PathOf("stripped.elf"));
        EXPECT_EQ(stripped.GetStatusText(), ImageStatus::kSuccess) << stripped.GetErrorDetail();
        uint32_t strippedLowest = 0;
        EXPECT_TRUE(Flattened(*stripped.GetRows(), strippedLowest) ==
                    std::string(row.lowest - row.strippedLowest, '\0') + bytes);
        EXPECT_EQ(strippedLowest, row.strippedLowest);
    }
}

TEST_F(ElfImage, FilesWithoutLoadableContentsAreRefused)
{
    Object("code.bin", "code64.o", "elf64-x86-64", ".text", kCode);
    Object("data.bin", "notes.o", "elf64-x86-64", ".notes", "contents,readonly");
    m_scratch.Write("bss.ld", "SECTIONS { .bss 0x1000 (NOLOAD) : { . = . + 64; } }\n");
    struct Row {
        const char* what;
        const char* make;
        const char* status;
        const char* detail;
    };
    const std::vector<Row> rows = {
        {"only a section that is not loaded", "cp notes.o image.elf", ImageStatus::kFormatError,
         "without loadable contents"},
        {"only space without contents (NOBITS)", "ld -m elf_x86_64 -T bss.ld notes.o -o image.elf",
         ImageStatus::kFormatError, "without loadable contents"},
        {"not an ELF file", "cp code.bin image.elf", ImageStatus::kFormatError, "not an ELF file"},
        {"the section table cut off",
         "ld -m elf_x86_64 -e 0 -Ttext=0x400 code64.o -o whole.elf &&"
         " head -c 5200 whole.elf > image.elf",
         ImageStatus::kFormatError, ""},
        {"past the address limit", "ld -m elf_x86_64 -e 0 -Ttext=0x40000000 code64.o -o image.elf",
         ImageStatus::kOverAddress, "section .text at 0x40000000 passes the address limit"},
        {"an empty file", ": > image.elf", ImageStatus::kFileEmpty, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Run(row.make);
        ProgramFile image(m_scratch.PathOf("image.elf"));
        EXPECT_EQ(image.GetStatusText(), row.status);
        EXPECT_TRUE(image.GetRows().empty());
        EXPECT_TRUE(image.GetErrorDetail().Contains(row.detail)) << image.GetErrorDetail();
        if (row.status != ImageStatus::kFileEmpty) {
            EXPECT_TRUE(image.GetErrorDetail().StartsWith(m_scratch.PathOf("image.elf")))
                << image.GetErrorDetail();
        }
    }
}

} // namespace
