/*
 * Lays out a zip archive in memory in one pass over the entries. Local headers, names and data go
 * straight into the archive, while the matching directory records gather in a second string,
 * appended after the last entry and closed by the end record. Names are written as given, and an
 * empty list yields the end record alone.
 */
#include "ZipBuilder.h"

namespace {

std::uint32_t Crc32(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<unsigned char>(byte);
        // A low bit of 1 makes the mask all ones, so the polynomial is applied; 0 leaves just the
        // shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as zip requires: 0x04034b50 in 4 bytes becomes 50 4b 03 04.
void Put(std::string& out, std::uint32_t value, int width)
{
    for (int index = 0; index < width; ++index)
        out += static_cast<char>((value >> (8 * index)) & 0xFF);
}

} // namespace

std::string BuildZip(const std::vector<ZipEntrySpec>& entries)
{
    std::string archive;
    std::string directory;
    for (const ZipEntrySpec& entry : entries) {
        // One flipped bit is a sure mismatch, and both headers repeat it, so they still agree.
        const std::uint32_t crc = Crc32(entry.data) ^ (entry.badCrc ? 1u : 0u);
        const auto size = static_cast<std::uint32_t>(entry.data.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        // Taken before the local header is appended, since the directory must point at its first
        // byte.
        const auto offset = static_cast<std::uint32_t>(archive.size());

        Put(archive, 0x04034b50, 4);
        Put(archive, 10, 2); // version needed
        Put(archive, 0, 2);  // flags
        Put(archive, 0, 2);  // stored
        Put(archive, 0, 4);  // time and date
        Put(archive, crc, 4);
        Put(archive, size, 4);
        Put(archive, size, 4);
        Put(archive, nameLength, 2);
        Put(archive, 0, 2);
        archive += entry.name + entry.data;

        Put(directory, 0x02014b50, 4);
        Put(directory, 3u << 8 | 20u, 2); // made by Unix
        Put(directory, 10, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, size, 4);
        Put(directory,
            entry.declaredSize >= 0 ? static_cast<std::uint32_t>(entry.declaredSize) : size, 4);
        Put(directory, nameLength, 2);
        Put(directory, 0, 2); // extra
        Put(directory, 0, 2); // comment
        Put(directory, 0, 2); // disk
        Put(directory, 0, 2); // internal attributes
        // The mode fills the upper half: 0100644 becomes 0x81A40000.
        Put(directory, entry.unixMode << 16, 4);
        Put(directory, offset, 4);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 2);
    Put(archive, 0, 2);
    Put(archive, static_cast<std::uint32_t>(entries.size()), 2);
    Put(archive, static_cast<std::uint32_t>(entries.size()), 2);
    Put(archive, static_cast<std::uint32_t>(directory.size()), 4);
    Put(archive, directoryOffset, 4);
    Put(archive, 0, 2);
    return archive;
}
