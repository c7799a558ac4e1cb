#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds zip archives byte by byte (stored, no compression), so the tests can
// write exactly the names and attributes a hostile package would carry: the
// toolkit's zip writer cleans names up and could not.
struct ZipEntrySpec {
    std::string name;
    std::string data;
    // Unix mode in the external attributes (made by Unix); 0: none.
    std::uint32_t unixMode = 0100644;
    // Writes a CRC that does not match the data.
    bool badCrc = false;
    // The size the central directory declares the entry unpacks to, in
    // place of the data's own; the local header keeps the true one.
    std::int64_t declaredSize = -1;
};

std::string BuildZip(const std::vector<ZipEntrySpec>& entries);
