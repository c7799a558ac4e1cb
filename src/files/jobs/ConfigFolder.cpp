#include "jobs/ConfigFolder.h"

#include "FileContents.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The end of the run of digits that starts at `at`.
size_t DigitsEnd(const std::wstring& text, size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// The run without its leading zeros (one zero is kept).
std::wstring_view Significant(const std::wstring& text, size_t begin, size_t end)
{
    while (begin + 1 < end && text[begin] == L'0')
        ++begin;
    return std::wstring_view(text).substr(begin, end - begin);
}

} // namespace

int CompareNamesNaturally(const wxString& first, const wxString& second)
{
    const std::wstring a = first.ToStdWstring(), b = second.ToStdWstring();
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const size_t aEnd = DigitsEnd(a, i), bEnd = DigitsEnd(b, j);
            const std::wstring_view aRun = Significant(a, i, aEnd), bRun = Significant(b, j, bEnd);
            // Without leading zeros, the longer run is the larger number.
            if (aRun.size() != bRun.size())
                return aRun.size() < bRun.size() ? -1 : 1;
            if (const int order = aRun.compare(bRun); order != 0)
                return order < 0 ? -1 : 1;
            i = aEnd;
            j = bEnd;
            continue;
        }
        const wint_t aLower = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t bLower = std::towlower(static_cast<wint_t>(b[j]));
        if (aLower != bLower)
            return aLower < bLower ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names alike but for letter case or leading zeros: the order stays total.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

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
    // The listing comes in the file system's own order, which looks random;
    // the user looks for a name as a person sorts them.
    std::sort(names.begin(), names.end(),
              [](const wxString& a, const wxString& b) { return CompareNamesNaturally(a, b) < 0; });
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
