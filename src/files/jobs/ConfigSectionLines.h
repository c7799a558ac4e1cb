#pragma once

#include "rows/RowList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The lines of one data section as they come, in whatever order the file
// names them. Most lines are as long as the first one met, so each goes
// straight to the place it has when all are (line times that length); the
// others wait aside until the section ends and the true places are known.
class SectionLines {
public:
    // Room is bounded by the file's size: no file holds more lines or bytes.
    explicit SectionLines(uint64_t fileSize);

    // A line's members, its text as the file holds it; false for a text that
    // is not canonical or a member given twice.
    bool Address(size_t line, const char* text, size_t length);
    bool Data(size_t line, const char* text, size_t length);

    // Exactly lines 0 to n-1, each with both members: then the rows.
    bool Finish(SharedRows& rows);

private:
    // Until Finish, a row's end holds its length and which of its members
    // were met; a member is far shorter than the bits left for the length.
    static constexpr uint32_t kAddressSeen = 1u << 31;
    static constexpr uint32_t kDataSeen = 1u << 30;
    static constexpr uint32_t kLengthBits = kDataSeen - 1;

    struct Aside {
        uint32_t line;
        size_t at;
    };

    bool Claim(size_t line, uint32_t member);
    size_t Begin(size_t line) const { return line == 0 ? 0 : m_rows[line - 1].end; }
    void LayOut(size_t total);

    const size_t m_lineLimit;
    const size_t m_byteLimit;
    std::vector<RowList::Entry> m_rows;
    size_t m_members = 0;
    std::vector<uint8_t> m_bytes;
    size_t m_lineLength = 0;
    bool m_lineLengthKnown = false;
    std::vector<Aside> m_aside;
    std::vector<uint8_t> m_asideBytes;
};
