/*
 * Walks a folder tree depth first, with each level appending its full paths to one shared vector.
 * Sorting is done per folder, so the combined result is not in overall name order.
 */
#include "catalogue/ProductListSearch.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

namespace {

constexpr char kProductListPattern[] = "*_product_list.*";

// wxDir promises no order, so the names are collected in full before sorting. The comparison is
// case-sensitive: "B" comes before "a".
std::vector<wxString> SortedNames(const wxDir& dir, const wxString& pattern, int flags)
{
    std::vector<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, pattern, flags); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void Search(const wxString& folder, std::vector<wxString>& paths)
{
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    // "/data" and "/data/" both give "/data/x", without a doubled slash.
    const wxString prefix = folder.EndsWith("/") ? folder : folder + "/";
    for (const wxString& name : SortedNames(dir, kProductListPattern, wxDIR_FILES | wxDIR_HIDDEN))
        paths.push_back(prefix + name);
    const int folders = wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW;
    // The empty pattern matches every name, so subfolders need not look like product lists.
    for (const wxString& name : SortedNames(dir, wxString(), folders))
        Search(prefix + name, paths);
}

} // namespace

std::vector<wxString> FindProductLists(const wxString& folder)
{
    std::vector<wxString> paths;
    // wxDir reports folders it cannot open through the log, which the
    // application would show as dialogs.
    wxLogNull quiet;
    if (wxFileName::DirExists(folder))
        Search(folder, paths);
    return paths;
}
