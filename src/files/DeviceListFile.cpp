#include "DeviceListFile.h"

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
    wxStringTokenizer pieces(value, " ", wxTOKEN_STRTOK);
    while (pieces.HasMoreTokens()) {
        wxString piece = pieces.GetNextToken();
        if (!piece.Contains(".dvc"))
            names.push_back(piece.Trim(true).Trim(false));
    }
    return names;
}

} // namespace

DeviceListFile::DeviceListFile(const wxString& path) : AppFile(path), AppInitFile(path)
{
    m_list.items = ReadItems();
    for (const wxString& key : GetEntryNames(kFamilyGroup)) {
        if (key == "Version")
            m_list.version = ReadText(wxString(kFamilyGroup) + "/" + key);
        else if (key == "Family")
            m_list.family = ReadText(wxString(kFamilyGroup) + "/" + key);
    }
}

std::vector<DeviceItem> DeviceListFile::ReadItems() const
{
    std::vector<DeviceItem> items;
    for (const wxString& stem : GetEntryNames(kItemsGroup)) {
        const wxString names = ReadText(wxString(kItemsGroup) + "/" + stem);
        items.push_back({stem, DeviceNames(names), stem + ".dvc"});
    }
    return items;
}

bool DeviceListFile::Load(const wxString& /*path*/)
{
    return true;
}

bool DeviceListFile::IsOk() const
{
    return true;
}
