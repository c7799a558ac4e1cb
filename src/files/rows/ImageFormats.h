#pragma once

#include "rows/ImageFileWriter.h"
#include "rows/ImageStatus.h"
#include "rows/RowList.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program image formats, one line each: what reads them, what writes
// them, and how they are recognised. The image file object, the file
// choosers and the writers all go by this table, so a new format is one more
// line here.
struct ImageFormat {
    // As the user knows it: "Intel HEX".
    const char* name;
    // Extensions offered in the file choosers, without the dot, lower case;
    // they are compared in any letter case.
    std::vector<std::string> extensions;
    // Extensions read as well but not offered (other tools' names for the
    // same format).
    std::vector<std::string> alsoReads;
    // Whether the first bytes of a file are of this format, for a file whose
    // extension names none; null for a format without a mark of its own.
    bool (*sniff)(std::string_view head);
    ImageReadResult (*read)(const wxString& path, RowListBuilder& rows);
    // How rows are written in this format; none where it is only read.
    std::optional<ImageFileFormat> writer;
};

const std::vector<ImageFormat>& ImageFormats();

// The format the path's extension names, else the one whose sniff knows the
// file's first bytes; null when neither finds one.
const ImageFormat* ImageFormatForPath(const wxString& path);
// The format the extension (without the dot, any case) names; null for none.
const ImageFormat* ImageFormatForExtension(const wxString& extension);

// How many first bytes a sniff is given.
constexpr size_t kImageSniffLength = 64;

// The wildcard of a file chooser for the formats' offered extensions:
// "Program Files (*.hex;*.bin;)|*.hex;*.bin" for the Intel HEX and binary
// lines.
wxString ImageChooserFilter(const std::vector<ImageFormat>& formats);
// The same for the whole table: every chooser of an image uses it.
wxString ImageChooserFilter();

// The formats as a user reads them in a message: "Intel HEX (.hex), ...".
wxString ImageFormatList();
