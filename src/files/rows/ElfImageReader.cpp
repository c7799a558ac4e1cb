/*
 * Turns the loadable contents of an ELF file into rows in two passes. The library first supplies
 * the headers, from which a list of pieces is built, each with its load address, file range and a
 * name for messages. Read checks every piece against the file size and the address limit before it
 * appends anything. It then copies the bytes with its own reads on the same descriptor and cuts
 * them into rows piece by piece, in address order.
 */
#include "rows/ElfImageReader.h"

#include "rows/ImageFileStream.h"

#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One section's bytes: where they load and where they lie in the file.
struct Piece {
    uint64_t address = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    // For messages: "section .text".
    std::string name;
};

// Read declares the handle after the stream, so it is destroyed first and elf_end runs while the
// descriptor is still open.
struct ElfCloser {
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfCloser>;

bool LibraryReady()
{
    // libelf wants its version agreed before other calls. The static makes that happen once, on
    // first use, and later calls return the remembered answer.
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

bool IsLoadable(const GElf_Shdr& section)
{
    // A section such as .bss takes up memory but is SHT_NOBITS: its size describes no bytes in the
    // file, so reading them would pick up unrelated contents.
    return (section.sh_flags & SHF_ALLOC) != 0 && section.sh_type != SHT_NOBITS &&
           section.sh_size > 0;
}

// Whether the section's file bytes and addresses both lie in the segment, as
// the binary utilities decide which segment holds a section.
bool SegmentHolds(const GElf_Phdr& segment, const GElf_Shdr& section)
{
    const bool isTls = (section.sh_flags & SHF_TLS) != 0;
    if (!((segment.p_type == PT_LOAD && !isTls) || segment.p_type == PT_TLS))
        return false;
    // Each bound is tested by subtracting after the comparison that keeps the difference from
    // going below zero; adding offset and size instead could wrap around in 64 bits. With a
    // segment at offset 0x1000 of 0x200 file bytes, a section at 0x1100 may have at most 0x100
    // bytes.
    const bool inFile =
        section.sh_offset >= segment.p_offset &&
        section.sh_offset - segment.p_offset <= segment.p_filesz &&
        section.sh_size <= segment.p_filesz - (section.sh_offset - segment.p_offset);
    const bool inMemory = section.sh_addr >= segment.p_vaddr &&
                          section.sh_addr - segment.p_vaddr <= segment.p_memsz &&
                          section.sh_size <= segment.p_memsz - (section.sh_addr - segment.p_vaddr);
    return inFile && inMemory;
}

// A header that cannot be read is left out, and an unreadable count gives an empty list.
// LoadAddress then falls back to the sections' own addresses.
std::vector<GElf_Phdr> Segments(Elf* elf)
{
    std::vector<GElf_Phdr> segments;
    size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0)
        return segments;
    for (size_t index = 0; index < count; ++index) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(index), &segment) != nullptr)
            segments.push_back(segment);
    }
    return segments;
}

// The load address: in the segment's physical addresses when a segment holds
// the section. Linkers that leave every physical address 0 mean them to be
// the virtual ones.
uint64_t LoadAddress(const GElf_Shdr& section, const std::vector<GElf_Phdr>& segments)
{
    const bool physicalGiven = std::any_of(segments.begin(), segments.end(),
                                           [](const GElf_Phdr& s) { return s.p_paddr != 0; });
    if (!physicalGiven)
        return section.sh_addr;
    // The first segment that holds the section decides. A section linked to run at 0x20000000,
    // with file offset 0x1100 in a segment at offset 0x1000 and physical address 0x08000000, loads
    // at 0x08000100. A section outside all segments keeps its own address.
    for (const GElf_Phdr& segment : segments)
        if (SegmentHolds(segment, section))
            return segment.p_paddr + (section.sh_offset - segment.p_offset);
    return section.sh_addr;
}

std::vector<Piece> LoadablePieces(Elf* elf)
{
    const std::vector<GElf_Phdr> segments = Segments(elf);
    size_t namesIndex = 0;
    const bool named = elf_getshdrstrndx(elf, &namesIndex) == 0;
    std::vector<Piece> pieces;
    for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
        GElf_Shdr section;
        if (gelf_getshdr(scn, &section) == nullptr || !IsLoadable(section))
            continue;
        // The name serves only messages, so a missing one does not reject the section; the null
        // test below matters because a std::string cannot be built from a null pointer.
        const char* name = named ? elf_strptr(elf, namesIndex, section.sh_name) : nullptr;
        pieces.push_back({LoadAddress(section, segments), section.sh_offset, section.sh_size,
                          std::string("section ") + (name != nullptr ? name : "(unnamed)")});
    }
    // Stable, so sections with equal addresses stay in the order of the section table.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.address < b.address; });
    return pieces;
}

// An image without a section table (stripped by a tool that drops it): the
// loadable segments' file bytes stand for the sections, less the ELF and
// program headers, which a segment may hold before its data and which are
// never image data.
std::vector<Piece> SegmentPieces(Elf* elf)
{
    GElf_Ehdr header;
    if (gelf_getehdr(elf, &header) == nullptr)
        return {};
    // With a 52-byte ELF header followed by two program headers of 32 bytes, the headers end at
    // 116. A segment that starts at file offset 0 then loses its first 116 bytes, and its address
    // moves up by the same 116, so the remaining bytes keep their places.
    const uint64_t headersEnd = std::max<uint64_t>(
        header.e_ehsize, header.e_phoff + uint64_t{header.e_phnum} * header.e_phentsize);
    std::vector<Piece> pieces;
    for (const GElf_Phdr& segment : Segments(elf)) {
        if (segment.p_type != PT_LOAD || segment.p_filesz == 0)
            continue;
        const uint64_t skipped =
            segment.p_offset < headersEnd
                ? std::min<uint64_t>(headersEnd - segment.p_offset, segment.p_filesz)
                : 0;
        // Nothing but headers in this segment; an empty piece would also defeat the check for a
        // file without contents.
        if (skipped == segment.p_filesz)
            continue;
        pieces.push_back({segment.p_paddr + skipped, segment.p_offset + skipped,
                          segment.p_filesz - skipped, "a loadable segment"});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.address < b.address; });
    return pieces;
}

} // namespace

ElfImageReader::ElfImageReader(uint64_t addressLimit) : m_addressLimit(addressLimit) {}

ImageReadResult ElfImageReader::Read(const wxString& path, RowListBuilder& rows) const
{
    ImageReadResult result;
    ImageFileStream stream(path);
    if (!stream.IsOpen()) {
        result.status = ImageStatus::kOpenFailed;
        result.detail = path + ": cannot be opened";
        return result;
    }
    const int descriptor = stream.Descriptor();
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        result.status = ImageStatus::kOpenFailed;
        result.detail = path + ": cannot be opened";
        return result;
    }
    // Tested before the library sees the file, so that an empty file gets its own status and not
    // "not an ELF file".
    if (info.st_size == 0) {
        result.status = ImageStatus::kFileEmpty;
        return result;
    }
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    const auto refuse = [&](const char* status, const wxString& why) {
        result.status = status;
        result.detail = path + ": " + why;
        return result;
    };

    if (!LibraryReady())
        return refuse(ImageStatus::kFormatError, "the ELF library cannot be used");
    // Mapped, not read: only the headers are looked at through the library;
    // the section bytes are read once, straight into the rows.
    const ElfHandle elf(elf_begin(descriptor, ELF_C_READ_MMAP, nullptr));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF || gelf_getclass(elf.get()) == ELFCLASSNONE)
        return refuse(ImageStatus::kFormatError, "not an ELF file");

    size_t sectionCount = 0;
    // The segments are used only when there is no section table. A file that has one but no
    // loadable section ends in the refusal below.
    const bool hasSections = elf_getshdrnum(elf.get(), &sectionCount) == 0 && sectionCount > 0;
    const std::vector<Piece> pieces =
        hasSections ? LoadablePieces(elf.get()) : SegmentPieces(elf.get());
    if (pieces.empty())
        return refuse(ImageStatus::kFormatError,
                      "an ELF file without loadable contents (no allocated section or "
                      "loadable segment with data)");
    uint64_t total = 0;
    // All pieces are checked before the first is copied, so a refusal in this loop leaves the rows
    // untouched. The sizes are compared with what remains after the offset or address, which
    // cannot wrap.
    for (const Piece& piece : pieces) {
        if (piece.offset > fileSize || piece.size > fileSize - piece.offset)
            return refuse(ImageStatus::kFormatError,
                          wxString::Format("%s lies past the end of the file", piece.name.c_str()));
        if (piece.address > m_addressLimit || piece.size > m_addressLimit - piece.address)
            return refuse(ImageStatus::kOverAddress,
                          wxString::Format("%s at 0x%llX passes the address limit",
                                           piece.name.c_str(),
                                           static_cast<unsigned long long>(piece.address)));
        total += piece.size;
    }

    // Besides its full lines, a piece can add one short line, so the division of the total alone
    // would reserve too few rows.
    rows.Reserve(rows.size() + static_cast<size_t>(total / kBytesPerLine) + 2 * pieces.size(),
                 rows.ByteCount() + static_cast<size_t>(total));
    constexpr size_t kPiece = 64 * 1024;
    std::vector<uint8_t> buffer(kPiece);
    for (const Piece& piece : pieces) {
        uint64_t done = 0;
        while (done < piece.size) {
            const auto wanted = static_cast<size_t>(std::min<uint64_t>(kPiece, piece.size - done));
            // pread takes its own offset and neither uses nor moves the stream's file position. It
            // may return less than wanted; the loop goes on from what arrived.
            const ssize_t read =
                pread(descriptor, buffer.data(), wanted, static_cast<off_t>(piece.offset + done));
            // Zero counts as an error too: the piece was found to lie within the file, so an end
            // here means the file changed or cannot be read.
            if (read <= 0) {
                // The bytes of this piece have no rows yet and are taken back; rows of earlier
                // pieces stay.
                rows.TrimRawBytes(static_cast<size_t>(done));
                return refuse(ImageStatus::kOpenFailed,
                              wxString::Format("read error in %s", piece.name.c_str()));
            }
            rows.AppendRawBytes(buffer.data(), static_cast<size_t>(read));
            done += static_cast<uint64_t>(read);
        }
        // Called once the whole piece is in, so that lines do not break at buffer boundaries. A
        // piece of 20 bytes at 0x100 gives a line of 16 at 0x100 and one of 4 at 0x110.
        rows.AddRowsOverRawBytes(static_cast<uint32_t>(piece.address), kBytesPerLine);
    }
    result.status = ImageStatus::kSuccess;
    return result;
}
