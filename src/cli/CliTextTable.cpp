/*
 * Prints listings on standard output, either as padded columns or as CSV lines, with each line
 * built whole before it is printed.
 */
#include "CliTextTable.h"

#include <algorithm>
#include <cstdio>

void PrintTextTable(const std::vector<std::vector<std::string>>& rows)
{
    // Two passes are needed, since a wide cell in the last row also moves the columns of the
    // first. Rows may differ in length, so the widths grow to the longest row.
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell of a row gets no padding, so lines don't end in blanks.
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
    }
}

namespace {

// A quote inside a quoted field is doubled, so a"b becomes "a""b".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace

void PrintCsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    std::printf("%s\r\n", line.c_str());
}
