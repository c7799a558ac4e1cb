#include "catalogue/IniProductList.h"

#include "settings/IniText.h"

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

DeviceList ReadIniProductList(const std::string& bytes)
{
    const IniText text(bytes);
    DeviceList list;
    for (const wxString& stem : text.GetEntryNames(kItemsGroup)) {
        const wxString names = text.ReadText(wxString(kItemsGroup) + "/" + stem);
        list.items.push_back({stem, DeviceNames(names), stem + ".dvc"});
    }
    // The family's keys count only as spelt first, exactly.
    for (const wxString& key : text.GetEntryNames(kFamilyGroup)) {
        if (key == "Version")
            list.version = text.ReadText(wxString(kFamilyGroup) + "/" + key);
        else if (key == "Family")
            list.family = text.ReadText(wxString(kFamilyGroup) + "/" + key);
    }
    return list;
}
