/*
 * Keeps one table of the image formats and answers from it which format a path is in, what a file
 * chooser offers and how a message lists the formats. A path is matched by its extension first;
 * only when no entry knows the extension are the file's first bytes read and handed to the sniff
 * functions in table order. The entry found carries the function that reads the file into rows.
 */
#include "rows/ImageFormats.h"

#include "rows/BinaryImageReader.h"
#include "rows/ElfImageReader.h"
#include "rows/HexImageReader.h"
#include "rows/ImageFileStream.h"
#include "rows/RecordDigits.h"
#include "rows/SRecordImageReader.h"

#include <wx/filename.h>

#include <algorithm>

namespace {

bool AreDigits(std::string_view text, size_t from, size_t count)
{
    // The length is checked first, so a short file fails the test instead of being read past its
    // end.
    if (text.size() < from + count)
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count), [](char c) {
                           // The table is indexed by the unsigned value, since a plain char may be
                           // negative for bytes from 0x80 up.
                           return RecordDigits::kDigitValue[static_cast<unsigned char>(c)] >= 0;
                       });
}

// A colon, then byte count, offset and type.
bool LooksLikeIntelHex(std::string_view head)
{
    return !head.empty() && head[0] == ':' && AreDigits(head, 1, 8);
}

// "S", a record type, then the byte count.
bool LooksLikeSRecord(std::string_view head)
{
    // S4 is left out, as the format reserves it. "S113" passes: type 1, then the digits "13".
    return head.size() >= 4 && head[0] == 'S' && head[1] >= '0' && head[1] <= '9' &&
           head[1] != '4' && AreDigits(head, 2, 2);
}

bool LooksLikeElf(std::string_view head)
{
    // The literal is split because E is a hexadecimal digit and would otherwise join the \x7F
    // escape.
    return head.substr(0, 4) == std::string_view("\x7F"
                                                 "ELF",
                                                 4);
}

template <typename Reader>
ImageReadResult ReadWith(const wxString& path, RowListBuilder& rows)
{
    return Reader().Read(path, rows);
}

bool Names(const std::vector<std::string>& extensions, const wxString& extension)
{
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& known) { return extension.IsSameAs(known, false); });
}

std::string Head(const wxString& path)
{
    ImageFileStream stream(path);
    std::string head(kImageSniffLength, '\0');
    // Cut to the bytes really read, so that a sniff never sees the padding behind a short file.
    head.resize(stream.Read(head.data(), head.size()));
    return head;
}

} // namespace

const std::vector<ImageFormat>& ImageFormats()
{
    // Built once and never changed, so the pointers the lookups return stay valid.
    static const std::vector<ImageFormat> formats = {
        {"Intel HEX",
         {"hex"},
         {"ihex", "ihx"},
         LooksLikeIntelHex,
         ReadWith<HexImageReader>,
         ImageFileFormat::IntelHex},
        {"binary", {"bin"}, {}, nullptr, ReadWith<BinaryImageReader>, ImageFileFormat::Binary},
        {"Motorola S-record",
         {"srec", "s19", "s28", "s37", "mot"},
         {},
         LooksLikeSRecord,
         ReadWith<SRecordImageReader>,
         ImageFileFormat::SRecord},
        {"ELF", {"elf", "axf", "out"}, {}, LooksLikeElf, ReadWith<ElfImageReader>, std::nullopt},
    };
    return formats;
}

const ImageFormat* ImageFormatForExtension(const wxString& extension)
{
    for (const ImageFormat& format : ImageFormats())
        if (Names(format.extensions, extension) || Names(format.alsoReads, extension))
            return &format;
    return nullptr;
}

const ImageFormat* ImageFormatForPath(const wxString& path)
{
    // A known extension settles it: Intel HEX text in a file named .bin is read as binary.
    const wxString extension = wxFileName(path).GetExt();
    if (const ImageFormat* format = ImageFormatForExtension(extension))
        return format;
    const std::string head = Head(path);
    for (const ImageFormat& format : ImageFormats())
        if (format.sniff != nullptr && format.sniff(head))
            return &format;
    return nullptr;
}

wxString ImageChooserFilter(const std::vector<ImageFormat>& formats)
{
    wxString label;
    wxString patterns;
    for (const ImageFormat& format : formats)
        for (const std::string& extension : format.extensions) {
            label += "*." + extension + ";";
            patterns += (patterns.empty() ? "*." : ";*.") + extension;
        }
    return "Program Files (" + label + ")|" + patterns;
}

wxString ImageChooserFilter()
{
    return ImageChooserFilter(ImageFormats());
}

wxString ImageFormatList()
{
    wxString list;
    // Each format needs at least one offered extension, as front() of an empty vector is
    // undefined.
    for (const ImageFormat& format : ImageFormats())
        list += (list.empty() ? "" : ", ") + wxString(format.name) + " (." +
                format.extensions.front() + ")";
    return list;
}
