#pragma once

#include <wx/string.h>

#include <vector>

// Every file named "*_product_list.*" at any depth below `folder`, hidden
// files and folders included: a folder's own matches first, then those of
// its subfolders. Both are taken in name order, so the order (and with it
// which family wins a description file name two families share) is the same
// on every machine. Folders reached through symbolic links are not entered,
// so a link back up the tree cannot make the search endless. A folder that
// does not exist gives no path.
std::vector<wxString> FindProductLists(const wxString& folder);
