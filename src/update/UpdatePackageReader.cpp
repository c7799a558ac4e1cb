/*
 * Unpacks a zip update in two passes over one stream: the first parses the central directory by
 * hand and checks names, attributes and declared sizes, the second lets wxZipInputStream decode
 * the data. The entry list from the first pass ties the two together: the second walks it by index
 * and stops where a path differs. The sink is handed no entry until the first pass has accepted
 * the whole package. Refusals travel as text, an empty string meaning acceptance, and the sink's
 * content is complete only when `ok` is true.
 */
#include "UpdatePackageReader.h"

#include <wx/stream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Signatures as little-endian numbers: the file holds the bytes 50 4B 05 06 ("PK", 5, 6), which
// read as 0x06054b50.
constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
// Sizes of the fixed parts only; names, extra fields and comments of variable length follow them.
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr int kMadeByUnix = 3;

struct DirectoryEntry {
    // The bytes as stored, before any decoding, so a NUL or a leading separator is still there to
    // be found.
    std::string rawName;
    int madeBy = 0;
    std::uint32_t externalAttributes = 0;
    // What the entry unpacks to, as the directory declares it.
    std::uint32_t size = 0;
};

// A size field of all ones says the true size is in a zip64 field.
constexpr std::uint32_t kZip64Size = 0xFFFFFFFF;

// Takes the highest byte first and shifts it up, so 50 4B 05 06 becomes 0x06, 0x0605 and at last
// 0x06054b50. The caller must have checked that `offset + width` lies within `bytes`; `width` is
// at most 4. Without the unsigned cast a byte from 0x80 up could spread its sign over the higher
// bits.
std::uint32_t Little(const std::string& bytes, size_t offset, int width)
{
    std::uint32_t value = 0;
    for (int index = width - 1; index >= 0; --index)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(index)]);
    return value;
}

// All or nothing: a short read is a failure, so callers can index up to `length` after a true
// result.
bool ReadAt(wxInputStream& stream, wxFileOffset offset, size_t length, std::string& bytes)
{
    bytes.assign(length, '\0');
    if (stream.SeekI(offset) == wxInvalidOffset)
        return false;
    stream.Read(&bytes[0], length);
    return stream.LastRead() == length;
}

// The central directory's entries, or a reason to refuse the archive.
wxString ReadDirectory(wxInputStream& stream, const PackageLimits& limits,
                       std::vector<DirectoryEntry>& entries)
{
    // A stream that cannot tell its length gives wxInvalidOffset, which is negative and so is
    // refused here too.
    const wxFileOffset size = stream.GetLength();
    if (size < static_cast<wxFileOffset>(kEndOfDirectorySize))
        return "The update package is not a zip archive.";
    // The end record is followed only by its comment, whose length is a 16-bit field, so it starts
    // at most 22 + 65535 = 65557 bytes before the end.
    const size_t tailSize =
        static_cast<size_t>(std::min<wxFileOffset>(size, kEndOfDirectorySize + kMaxCommentSize));
    std::string tail;
    if (!ReadAt(stream, size - static_cast<wxFileOffset>(tailSize), tailSize, tail))
        return "The update package cannot be read.";
    size_t end = std::string::npos;
    // Searches backwards from the last place where a whole record fits. The test comes before the
    // decrement, so offset 0 is tried too and the unsigned index is not used after it wraps: a
    // tail of 22 bytes starts at 1 and looks at 0.
    for (size_t at = tailSize - kEndOfDirectorySize + 1; at-- > 0;) {
        if (Little(tail, at, 4) == kEndOfDirectorySignature) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return "The update package is not a zip archive.";
    const std::uint32_t disk = Little(tail, end + 4, 2);
    const std::uint32_t directoryDisk = Little(tail, end + 6, 2);
    const std::uint32_t count = Little(tail, end + 10, 2);
    const std::uint32_t directorySize = Little(tail, end + 12, 4);
    const std::uint32_t directoryOffset = Little(tail, end + 16, 4);
    // All ones in the count or the offset mean that the true value is in a zip64 record, so 0xFFFF
    // is not taken as 65535 entries.
    if (disk != 0 || directoryDisk != 0 || count == 0xFFFF || directoryOffset == 0xFFFFFFFF)
        return "The update package is a split or zip64 archive, which is not accepted.";
    if (count > limits.maxEntries)
        return "The update package holds too many entries.";
    // The sum is made as a wxFileOffset because it could wrap in 32 bits: 0xFFFFFFF0 + 0x20 would
    // give 0x10 and pass. It also bounds the allocation below by the stream's own length.
    if (static_cast<wxFileOffset>(directoryOffset) + directorySize > size)
        return "The update package's directory is damaged.";
    std::string directory;
    if (!ReadAt(stream, directoryOffset, directorySize, directory))
        return "The update package cannot be read.";
    size_t at = 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        // The step at the end of the loop may have carried `at` past the directory, so the size is
        // tested before Little touches the bytes.
        if (at + kDirectoryEntrySize > directory.size() ||
            Little(directory, at, 4) != kDirectoryEntrySignature)
            return "The update package's directory is damaged.";
        const size_t nameLength = Little(directory, at + 28, 2);
        const size_t extraLength = Little(directory, at + 30, 2);
        const size_t commentLength = Little(directory, at + 32, 2);
        if (at + kDirectoryEntrySize + nameLength > directory.size())
            return "The update package's directory is damaged.";
        DirectoryEntry entry;
        // "Version made by" is two bytes at offset 4; the upper one, at 5, names the host system.
        entry.madeBy = static_cast<int>(Little(directory, at + 5, 1));
        entry.externalAttributes = Little(directory, at + 38, 4);
        entry.size = Little(directory, at + 24, 4);
        // The packed size at offset 20 is looked at only for the zip64 mark; it is not kept.
        if (entry.size == kZip64Size || Little(directory, at + 20, 4) == kZip64Size)
            return "The update package is a split or zip64 archive, which is not accepted.";
        entry.rawName = directory.substr(at + kDirectoryEntrySize, nameLength);
        entries.push_back(entry);
        // A name of 8 bytes with no extra field or comment moves on by 46 + 8 = 54.
        at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
    }
    return wxString();
}

// Keeps empty parts and returns at least one: "a//b" gives "a", "" and "b".
std::vector<std::string> SplitAtSeparators(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (const char character : name) {
        if (character == '/' || character == '\\')
            parts.emplace_back();
        else
            parts.back() += character;
    }
    return parts;
}

// Unix attributes in the high half say what the entry is; a link written by
// a Unix zip tool would otherwise be unpacked as a file holding its target.
wxString RefusalOfAttributes(const DirectoryEntry& entry)
{
    if (entry.madeBy != kMadeByUnix)
        return wxString();
    // A link's attributes 0xA1FF0000 shift down to 0xA1FF, and the mask leaves 0xA000, S_IFLNK.
    // Type 0 means that only permissions were stored, and is let through.
    const std::uint32_t type = (entry.externalAttributes >> 16) & S_IFMT;
    if (type == S_IFLNK)
        return "is a link";
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return "is neither a file nor a folder";
    return wxString();
}

wxString Quoted(const std::string& rawName)
{
    // FromUTF8 gives an empty string for bytes that are not UTF-8; the fallback then shows them
    // one character per byte, so the message still names the entry.
    wxString shown = wxString::FromUTF8(rawName.data(), rawName.size());
    if (shown.empty() && !rawName.empty())
        shown = wxString::From8BitData(rawName.data(), rawName.size());
    shown.Replace(wxString(wxUniChar(0)), "\\0");
    return "\"" + shown + "\"";
}

wxString Bytes(std::uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

// The sizes the directory declares, checked before anything is written: a
// small package can declare (and unpack to) far more than the staging folder
// holds.
wxString RefusalOfDeclaredSizes(const std::vector<DirectoryEntry>& entries,
                                const PackageLimits& limits, const PackageSink& sink)
{
    // Cannot overflow: fewer than 65535 entries of under 4 GiB each stay far below 64 bits.
    std::uint64_t total = 0;
    for (const DirectoryEntry& entry : entries) {
        total += entry.size;
        if (entry.size > limits.maxTotalBytes)
            return "The update package was refused: its entry " + Quoted(entry.rawName) +
                   " unpacks to " + Bytes(entry.size) + ", more than the allowed size of " +
                   Bytes(limits.maxTotalBytes) + ".";
    }
    if (total > limits.maxTotalBytes)
        return "The update package was refused: it unpacks to " + Bytes(total) +
               ", more than the allowed size of " + Bytes(limits.maxTotalBytes) + ".";
    // Asked once, so the comparison and the message use the same figure. A package that fits
    // exactly is accepted.
    const std::uint64_t free = sink.FreeBytes();
    if (total > free)
        return "The update package was refused: it unpacks to " + Bytes(total) +
               ", more than the " + Bytes(free) + " free in the update folder.";
    return wxString();
}

// Copies one entry's data, never more than the directory declared for it.
bool CopyEntryData(wxZipInputStream& zip, PackageSink& sink, std::uint64_t declared,
                   std::uint64_t& total, const PackageLimits& limits, wxString& reason)
{
    char buffer[64 * 1024];
    std::uint64_t written = 0;
    while (!zip.Eof()) {
        zip.Read(buffer, sizeof buffer);
        const size_t count = zip.LastRead();
        written += count;
        // `total` belongs to the caller and runs on through all entries, while `written` starts
        // anew for each.
        total += count;
        // Tested before the write, so the block that crosses the line is dropped whole: with 70000
        // declared, a first block of 65536 is written and a second of 10000 is not.
        if (written > declared) {
            reason = "The update package is damaged: an entry holds more than its directory "
                     "declares.";
            return false;
        }
        if (total > limits.maxTotalBytes) {
            reason = "The update package unpacks to more than the allowed size.";
            return false;
        }
        if (count > 0 && !sink.WriteFile(buffer, count)) {
            reason = "The update package cannot be unpacked: a file cannot be written.";
            return false;
        }
        // A read that gives nothing without reaching the end would otherwise repeat for ever.
        if (count == 0)
            break;
    }
    // A damaged entry (bad checksum, cut short) leaves an error other than EOF.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) {
        reason = "The update package is damaged: an entry cannot be read.";
        return false;
    }
    return true;
}

} // namespace

// Returns the tail of a sentence that ReadUpdatePackage completes with the quoted name. It must
// see the raw bytes, since decoding or normalizing could hide what it looks for.
wxString RefusalOfEntryName(const std::string& rawName)
{
    if (rawName.empty())
        return "has no name";
    if (rawName.find('\0') != std::string::npos)
        return "holds a NUL character";
    if (rawName[0] == '/' || rawName[0] == '\\')
        return "is an absolute path";
    // Refuses "C:x" as well as "C:\x". The cast is needed because isalpha is undefined for
    // negative values.
    if (rawName.size() >= 2 && rawName[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(rawName[0])))
        return "names a drive";
    for (const std::string& part : SplitAtSeparators(rawName)) {
        // Whole parts are compared: "a/../b" is refused although it would stay inside, while
        // "a..b" is an ordinary name.
        if (part == "..")
            return "leads out of the folder";
    }
    return wxString();
}

// Turns "./a//b\c/" into "a/b/c". A ".." is kept, so RefusalOfEntryName has to come first; a name
// such as "./" becomes empty.
wxString NormalEntryPath(const wxString& name)
{
    wxString path;
    wxString part;
    const auto addPart = [&] {
        if (!part.empty() && part != ".")
            path << (path.empty() ? "" : "/") << part;
        part.clear();
    };
    for (const wxUniChar character : name) {
        if (character.GetValue() == '/' || character.GetValue() == '\\')
            addPart();
        else
            part += character;
    }
    // The last part has no separator after it to add it; after a trailing one it is empty and adds
    // nothing.
    addPart();
    return path;
}

PackageResult ReadUpdatePackage(wxInputStream& stream, PackageSink& sink,
                                const PackageLimits& limits)
{
    PackageResult result;
    std::vector<DirectoryEntry> entries;
    result.reason = ReadDirectory(stream, limits, entries);
    if (!result.reason.empty())
        return result;
    for (const DirectoryEntry& entry : entries) {
        wxString refusal = RefusalOfEntryName(entry.rawName);
        if (refusal.empty())
            refusal = RefusalOfAttributes(entry);
        if (!refusal.empty()) {
            result.reason = "The update package was refused: its entry " + Quoted(entry.rawName) +
                            " " + refusal + ".";
            return result;
        }
    }

    result.reason = RefusalOfDeclaredSizes(entries, limits, sink);
    if (!result.reason.empty())
        return result;

    // The directory pass left the stream near its end, while the zip reader goes forward from the
    // current position.
    if (stream.SeekI(0) == wxInvalidOffset) {
        result.reason = "The update package cannot be read.";
        return result;
    }
    wxZipInputStream zip(stream, wxConvUTF8);
    std::uint64_t total = 0;
    size_t index = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry;
         entry.reset(zip.GetNextEntry()), ++index) {
        // What the toolkit reads must be what was checked, entry by entry.
        const wxString checked =
            index < entries.size()
                ? NormalEntryPath(wxString::FromUTF8(entries[index].rawName.data(),
                                                     entries[index].rawName.size()))
                : wxString();
        const wxString path = NormalEntryPath(entry->GetInternalName());
        // `checked` is empty when the reader finds more entries than the directory lists, when a
        // name is not valid UTF-8, or when nothing is left of it after normalizing.
        if (checked.empty() || path != checked) {
            result.reason =
                "The update package is damaged: its entries do not match its directory.";
            return result;
        }
        if (entry->IsDir()) {
            if (!sink.AddFolder(path)) {
                result.reason = "The update package cannot be unpacked: a folder cannot be made.";
                return result;
            }
            continue;
        }
        // The sink sees BeginFile, any number of WriteFile calls, then EndFile; an empty file has
        // no WriteFile, and a failed copy gets no EndFile.
        if (!sink.BeginFile(path)) {
            result.reason =
                "The update package cannot be unpacked: \"" + path + "\" cannot be written.";
            return result;
        }
        if (!CopyEntryData(zip, sink, entries[index].size, total, limits, result.reason))
            return result;
        if (!sink.EndFile()) {
            result.reason = "The update package cannot be unpacked: a file cannot be written.";
            return result;
        }
    }
    // GetNextEntry returns null both at the end and on an error, so the end state and the count
    // are both needed: 2 entries read of 3 listed is a failure.
    if (zip.GetLastError() != wxSTREAM_EOF || index != entries.size()) {
        result.reason = "The update package is damaged: not every entry can be read.";
        return result;
    }
    result.ok = true;
    return result;
}
