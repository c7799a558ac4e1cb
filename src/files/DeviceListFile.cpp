/*
 * Turns a product list into device items plus the family's name and version, all within the
 * constructor. The text is first read under a line length bound, then parsed as INI, then
 * collected group by group. Load therefore has nothing to do, and IsOk reports a list refused for
 * an overlong line.
 */
#include "DeviceListFile.h"

#include "FileContents.h"
#include "IniText.h"

#include <wx/tokenzr.h>

namespace {

constexpr char kItemsGroup[] = "/Device_List";
constexpr char kFamilyGroup[] = "/Device_Descriptions";

// The device names of an entry, separated by spaces; a piece naming the
// description file itself ("XY123.dvc") is not a device name.
std::vector<wxString> DeviceNames(wxString value)
{
    std::vector<wxString> names;
    value.Trim(true).Trim(false);
    // With wxTOKEN_STRTOK a run of spaces yields no empty pieces.
    wxStringTokenizer pieces(value, " ", wxTOKEN_STRTOK);
    while (pieces.HasMoreTokens()) {
        wxString piece = pieces.GetNextToken();
        if (!piece.Contains(".dvc"))
            names.push_back(piece.Trim(true).Trim(false));
    }
    return names;
}

// The entry's name doubles as the file's stem: "XY123 = A B" gives XY123, the names A and B, and
// "XY123.dvc".
std::vector<DeviceItem> ReadItems(const IniText& text)
{
    std::vector<DeviceItem> items;
    for (const wxString& stem : text.GetEntryNames(kItemsGroup)) {
        const wxString names = text.ReadText(wxString(kItemsGroup) + "/" + stem);
        items.push_back({stem, DeviceNames(names), stem + ".dvc"});
    }
    return items;
}

} // namespace

DeviceListFile::DeviceListFile(const wxString& path) : AppFile(path)
{
    std::string bytes;
    const BoundedTextRead read = ReadTextFileBounded(path, kMaxTextLineBytes, bytes);
    // The bounded read has emptied the text by now, so the list stays empty.
    if (read.longLine != 0) {
        m_ok = false;
        m_errorDetail = LongLineMessage(path, read.longLine, kMaxTextLineBytes);
        return;
    }
    const IniText text(bytes);
    m_list.items = ReadItems(text);
    // Keys match by exact case; others in this group are ignored.
    for (const wxString& key : text.GetEntryNames(kFamilyGroup)) {
        if (key == "Version")
            m_list.version = text.ReadText(wxString(kFamilyGroup) + "/" + key);
        else if (key == "Family")
            m_list.family = text.ReadText(wxString(kFamilyGroup) + "/" + key);
    }
}

bool DeviceListFile::Load(const wxString& /*path*/)
{
    return true;
}

bool DeviceListFile::IsOk() const
{
    return m_ok;
}
