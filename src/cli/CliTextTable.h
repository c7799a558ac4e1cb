#pragma once

#include <string>
#include <vector>

// Plain-text tables and CSV on standard output, as the listing commands print
// them.

// Columns padded to their widest cell, two spaces apart.
void PrintTextTable(const std::vector<std::vector<std::string>>& rows);

// One CSV line (RFC 4180: quoted when needed, CRLF).
void PrintCsvLine(const std::vector<std::string>& fields);
