#include "FileContents.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#ifdef __UNIX__
#include <sys/stat.h>
#endif

#include <new>

namespace {

// A temporary file beside `path` (same folder, so the rename stays on one file
// system and is atomic), opened for writing.
wxString CreateSiblingTempFile(const wxString& path, wxFile& file)
{
    const wxFileName target(path);
    wxFileName prefix(target.GetPath(), "." + target.GetFullName() + ".");
    return wxFileName::CreateTempFileName(prefix.GetFullPath(), &file);
}

// mkstemp makes the temporary file private; the replaced file keeps the
// permissions the user gave the old one.
void CopyPermissions(const wxString& from, const wxString& to)
{
#ifdef __UNIX__
    struct stat status;
    if (stat(from.fn_str(), &status) == 0)
        chmod(to.fn_str(), status.st_mode & 07777);
    else
        chmod(to.fn_str(), 0644);
#else
    wxUnusedVar(from);
    wxUnusedVar(to);
#endif
}

bool WriteAndSync(wxFile& file, const std::string& contents)
{
    if (!contents.empty() && file.Write(contents.data(), contents.size()) != contents.size())
        return false;
    const bool flushed = file.Flush();
    return file.Close() && flushed;
}

} // namespace

bool ReadFileContents(const wxString& path, std::string& contents)
{
    wxLogNull quiet;
    wxFile file;
    // A folder opens like a file on some systems and then fails every read.
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return false;
    contents.clear();
    char buffer[64 * 1024];
    try {
        for (;;) {
            const ssize_t count = file.Read(buffer, sizeof buffer);
            if (count == wxInvalidOffset)
                return false;
            if (count == 0)
                return true;
            contents.append(buffer, static_cast<size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        // A file larger than memory cannot be what the program reads.
        contents.clear();
        return false;
    }
}

bool ReplaceFileContents(const wxString& path, const std::string& contents)
{
    wxLogNull quiet;
    wxFile file;
    const wxString tempPath = CreateSiblingTempFile(path, file);
    if (tempPath.empty())
        return false;
    CopyPermissions(path, tempPath);
    if (WriteAndSync(file, contents) && wxRenameFile(tempPath, path, true))
        return true;
    if (file.IsOpened())
        file.Close();
    wxRemoveFile(tempPath);
    return false;
}
