#pragma once

#include "jobs/ProgramConfigDocument.h"

#include <wx/string.h>

#include <string>

// How a configuration file came through StreamDataSections.
enum class StreamedConfig {
    // The data sections are rows in `prepared` and `rest` holds the rest of
    // the text for the JSON reader.
    Read,
    // Something the stream does not take (a comment, a text that is not
    // canonical, a data section that is not exactly its lines, bad data):
    // the file must be read the thorough way, which also words any fault.
    NotTaken,
    // The file could not be opened or read.
    Unreadable,
};

// Reads a configuration file a piece at a time, turning its data sections
// straight into rows: a job with a large image is tens of megabytes of text,
// and holding the text whole, or a table of its members, costs several times
// the image in fresh memory, which is most of a load's time.
//
// Only what a save writes is taken: plain strings, addresses written
// "0x%08X", bytes as pairs of upper-case digits, and sections holding
// exactly the members "AddressN" and "DataN" of lines 0 to n-1, in any order.
// Everything outside the data sections goes to `rest` as it is; a taken
// section leaves only its braces and line breaks there, so the JSON reader
// still names the true line and column of a fault after it.
StreamedConfig StreamDataSections(const wxString& path, PreparedDataSections& prepared,
                                  std::string& rest);
