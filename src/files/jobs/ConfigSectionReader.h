#pragma once

#include "rows/ChunkedReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SharedRows;
class SectionLines;

// Large enough for any member a save writes (a row of 16 or 32 bytes is a
// few dozen characters); a longer member sends the file the thorough way.
inline constexpr size_t kConfigWindowBytes = 1024 * 1024;

// The offset from Data() of the next `c` at or after `from`, reading on
// as needed; false when the window fills first or the file ends.
bool FindInWindow(ChunkedReader& reader, size_t from, char c, size_t& at);

// Reads one data section of a configuration file, from its opening brace to
// its closing one, straight into rows: only exactly the members "AddressN"
// and "DataN" of lines 0 to n-1 with canonical texts are taken. Its members
// do not go to `rest`, only its braces and line breaks, so that the JSON
// reader still names the true line and column of a fault after it.
class DataSectionReader {
public:
    DataSectionReader(ChunkedReader& reader, std::string& rest, uint64_t fileSize)
        : m_reader(reader), m_rest(rest), m_fileSize(fileSize)
    {
    }

    // False when the section is not exactly its lines; the reader is then
    // somewhere inside it.
    bool Read(SharedRows& rows);

private:
    bool Fill(size_t count);
    // The next character, or '\0' at the end.
    char Peek();
    void SkipSectionSpace();
    void KeepBreak(char c, uint64_t offset);
    bool QuickMembers(SectionLines& lines, bool& afterMember);
    static const char* QuickMember(const char* at, const char* end, SectionLines& lines,
                                   bool& taken);
    bool ReadMember(SectionLines& lines);

    ChunkedReader& m_reader;
    std::string& m_rest;
    const uint64_t m_fileSize;
    // Where the current line began, and whether the section holds a line
    // break at all.
    uint64_t m_lineStart = 0;
    bool m_broken = false;
};
