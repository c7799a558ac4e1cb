#include "jobs/ConfigFolder.h"

#include "FileContents.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <filesystem>
#include <string>

std::vector<wxString> ListConfigNames(const wxString& folder)
{
    std::vector<wxString> names;
    if (!wxDirExists(folder))
        return names;
    // wxDir reports an unreadable folder through the log; it lists nothing then.
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name)) {
        if (name != kDefaultConfigName)
            names.push_back(name);
    }
    return names;
}

bool IsPlainFileName(const wxString& name)
{
    return !name.empty() && name.find_first_of("/\\") == wxString::npos &&
           name.find("..") == wxString::npos;
}

wxString FindEntryIgnoringCase(const wxString& folder, const wxString& name)
{
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(folder.fn_str()), error)) {
        const wxString entryName(entry.path().filename().string().c_str(), *wxConvFileName);
        if (entryName.CmpNoCase(name) == 0)
            return entryName;
    }
    return wxString();
}

bool IsSameFile(const wxString& first, const wxString& second)
{
    std::error_code error;
    return std::filesystem::equivalent(std::string(first.fn_str()), std::string(second.fn_str()),
                                       error);
}

bool CopyFileSafely(const wxString& from, const wxString& to)
{
    std::string contents;
    return ReadFileContents(from, contents) && ReplaceFileContents(to, contents);
}
