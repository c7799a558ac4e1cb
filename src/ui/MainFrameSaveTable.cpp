// Save Flash Data and Save EEPROM Data: the Data page's table written as an
// image file, by the writer the command line's read-back uses.

#include "MainFrame.h"

#include "HexText.h"
#include "RowGrouping.h"
#include "rows/ImageFileWriter.h"
#include "rows/ImageFormats.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <optional>
#include <vector>

namespace {

// The formats the table can be written in, in the format table's order: the
// chooser's filters, one per format.
std::vector<const ImageFormat*> WritableFormats()
{
    std::vector<const ImageFormat*> formats;
    for (const ImageFormat& format : ImageFormats())
        if (format.writer)
            formats.push_back(&format);
    return formats;
}

// "Intel HEX (*.hex)": a format's name as a filter shows it, with its
// extensions; the binary format reads "Binary".
wxString FilterLabel(const ImageFormat& format)
{
    wxString name = wxString::FromUTF8(format.name);
    name[0] = wxToupper(name[0]);
    wxString patterns;
    for (const std::string& extension : format.extensions)
        patterns += (patterns.empty() ? "*." : ";*.") + wxString::FromUTF8(extension);
    return name + " (" + patterns + ")|" + patterns;
}

wxString SaveWildcard()
{
    wxString wildcard;
    for (const ImageFormat* format : WritableFormats())
        wildcard += (wildcard.empty() ? "" : "|") + FilterLabel(*format);
    return wildcard;
}

const char* FormatText(ImageFileFormat format)
{
    switch (format) {
    case ImageFileFormat::IntelHex:
        return "Intel HEX";
    case ImageFileFormat::SRecord:
        return "Motorola S-record";
    case ImageFileFormat::Binary:
        break;
    }
    return "binary";
}

// The table's rows as plain bytes at their addresses. Rows read from images
// are that already; an edited EEPROM row may keep a text no byte reads from
// (an emptied cell of a generated table), which is named, as Write names it.
bool PlainRows(const SharedRows& rows, SharedRows& plain, wxString& problem)
{
    bool anyKept = false;
    for (size_t row = 0; row < rows->size() && !anyKept; ++row)
        anyKept = rows->HasKeptTexts(row);
    if (!anyKept) {
        plain = rows;
        return true;
    }
    // Only an edited EEPROM table gets here: a few hundred rows at most.
    RowListBuilder builder;
    for (size_t row = 0; row < rows->size(); ++row) {
        uint32_t address = 0;
        if (!RowAddressValue(*rows, row, address)) {
            problem = wxString::Format("The row address \"%s\" is not hexadecimal.",
                                       wxString::FromUTF8(rows->AddressText(row)));
            return false;
        }
        std::vector<uint8_t> bytes(rows->Values(row), rows->Values(row) + rows->Length(row));
        for (size_t index = 0; index < bytes.size(); ++index) {
            if (!rows->IsKeptByte(row, index))
                continue;
            const ByteText text = rows->ByteTextAt(row, index);
            uint32_t value = 0;
            if (!ParseHexText(text, value) || value > 0xFF) {
                problem = wxString::Format(
                    "The byte at 0x%08X is \"%s\", not a byte in hexadecimal: fill the cell "
                    "first.",
                    address + static_cast<uint32_t>(index), wxString::FromUTF8(text.str()));
                return false;
            }
            bytes[index] = static_cast<uint8_t>(value);
        }
        builder.AddRow(address, bytes.data(), bytes.size());
    }
    plain = builder.Build();
    return true;
}

// The path with the chosen filter's extension when it has none, and the
// format: the one its extension names, else the chosen filter's. None, with
// the reason, for an extension of a format that is only read (an ELF file
// comes from a linker, not from a table).
std::optional<ImageFileFormat> FormatForSave(wxString& path, int filterIndex, wxString& problem)
{
    const std::vector<const ImageFormat*> formats = WritableFormats();
    if (filterIndex < 0 || filterIndex >= static_cast<int>(formats.size()))
        filterIndex = 0;
    const ImageFormat& chosen = *formats[static_cast<size_t>(filterIndex)];
    wxFileName name(path);
    if (!name.HasExt()) {
        name.SetExt(wxString::FromUTF8(chosen.extensions.front()));
        path = name.GetFullPath();
    }
    const ImageFormat* named = ImageFormatForExtension(name.GetExt());
    if (named == nullptr)
        return chosen.writer;
    if (!named->writer)
        problem = wxString::Format("%s files (.%s) are only read; choose another format.",
                                   named->name, name.GetExt());
    return named->writer;
}

} // namespace

void MainFrame::SaveTableData(DataView view)
{
    const bool flash = view == DataView::Flash;
    const wxString area = flash ? "Flash" : "EEPROM";
    const std::optional<SharedRows> rows = TableRowsForWrite(view);
    SharedRows plain;
    wxString problem;
    if (rows && !PlainRows(*rows, plain, problem)) {
        const wxString text = "The " + area + " table was not saved. " + problem;
        Log(text, LevelError);
        ShowError(text);
        return;
    }
    const std::vector<MemorySegment> segments = SegmentsOfRows(*plain);
    if (segments.empty()) {
        ShowWarning("The " + area + " table holds no data to save.");
        return;
    }

    FileChoice choice;
    choice.parent = this;
    choice.title = flash ? "Save Flash Data" : "Save EEPROM Data";
    choice.file = flash ? "flash.hex" : "eeprom.hex";
    choice.wildcard = SaveWildcard();
    choice.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    int filterIndex = 0;
    choice.chosenFilter = &filterIndex;
    wxString path = ChooseFile(choice);
    if (path.empty())
        return;
    wxString refusal;
    const std::optional<ImageFileFormat> chosenFormat = FormatForSave(path, filterIndex, refusal);
    if (!chosenFormat) {
        const wxString text = "The " + area + " table was not saved: " + refusal;
        Log(text, LevelError);
        ShowError(text);
        return;
    }
    const ImageFileFormat format = *chosenFormat;

    std::string error;
    if (!WriteImageFile(path.utf8_string(), format, segments, error)) {
        const wxString text =
            "The " + area + " table was not saved: " + wxString::FromUTF8(error) + ".";
        Log(text, LevelError);
        ShowError(text);
        return;
    }
    size_t bytes = 0;
    for (const MemorySegment& segment : segments)
        bytes += segment.bytes.size();
    const wxString text = wxString::Format("%s table saved to \"%s\" (%s, %zu bytes of data).",
                                           area, path, FormatText(format), bytes);
    Log(text, LevelSuccess);
    SetStatus(2, text, false);
}
