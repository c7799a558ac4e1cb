#include "FileContents.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#ifdef __UNIX__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#endif

#include <new>

namespace {

// mkstemp's XXXXXX: the part of a temporary file's name that varies.
constexpr size_t kTempSuffixLength = 6;

// The folder a file lies in; "." for a bare name, so that its temporary file
// goes beside it rather than into the system's temporary folder.
wxString FolderOf(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    return folder.empty() ? wxString(".") : folder;
}

// ".NAME": what every temporary file of `path` starts with.
wxString TempPrefixOf(const wxString& path)
{
    return "." + wxFileName(path).GetFullName();
}

// A temporary file beside `path` (same folder, so the rename stays on one file
// system and is atomic), opened for writing: ".NAME" and six characters.
wxString CreateSiblingTempFile(const wxString& path, wxFile& file)
{
    // CreateTempFileName drops what follows the prefix's last dot, so the
    // dot keeps the whole name.
    const wxFileName prefix(FolderOf(path), TempPrefixOf(path) + ".");
    return wxFileName::CreateTempFileName(prefix.GetFullPath(), &file);
}

// Whether a name is one of `prefix` followed by mkstemp's six characters.
bool IsTempName(const wxString& name, const wxString& prefix)
{
    if (name.length() != prefix.length() + kTempSuffixLength || !name.StartsWith(prefix))
        return false;
    for (size_t index = prefix.length(); index < name.length(); ++index) {
        if (!wxIsalnum(name[index]))
            return false;
    }
    return true;
}

// A save killed between creating its temporary file and the rename leaves the
// temporary file behind; nothing else ever removes it.
void RemoveLeftoverTempFiles(const wxString& path)
{
    const wxString folder = FolderOf(path);
    const wxString prefix = TempPrefixOf(path);
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    std::vector<wxString> leftovers;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        if (IsTempName(name, prefix))
            leftovers.push_back(name);
    }
    for (const wxString& leftover : leftovers)
        wxRemoveFile(wxFileName(folder, leftover).GetFullPath());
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

// wxFile::Flush forces the bytes to disk (fsync), not only out of the process.
bool WriteAndSync(wxFile& file, const std::function<bool(const FileWriter& write)>& produce)
{
    const FileWriter write = [&file](const char* bytes, size_t count) {
        return count == 0 || file.Write(bytes, count) == count;
    };
    if (!produce(write))
        return false;
    const bool flushed = file.Flush();
    return file.Close() && flushed;
}

// Renames in one step. wxRenameFile falls back to copying when the rename
// fails, and a copy can be cut off halfway.
bool RenameOver(const wxString& from, const wxString& to)
{
#ifdef __UNIX__
    return std::rename(from.fn_str(), to.fn_str()) == 0;
#else
    return wxRenameFile(from, to, true);
#endif
}

// The rename is a change of the folder: until the folder is on disk, a power
// loss may bring back the old name, or neither. A file system that cannot
// sync a folder has nothing more to do, so a failure here is not the save's.
void SyncFolderOf(const wxString& path)
{
#ifdef __UNIX__
    const int folder = open(FolderOf(path).fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    fsync(folder);
    close(folder);
#else
    wxUnusedVar(path);
#endif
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
    try {
        // Room for the whole file up front: a job with a large image is tens
        // of megabytes, and growing the text piece by piece copies it again
        // and again. A file that grows meanwhile is still read to its end.
        const wxFileOffset length = file.Length();
        if (length != wxInvalidOffset)
            contents.reserve(static_cast<size_t>(length));
        char buffer[64 * 1024];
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
    } catch (const std::length_error&) {
        contents.clear();
        return false;
    }
}

BoundedTextRead
ReadTextFileBounded(const wxString& path, size_t maxLineBytes, std::string& contents,
                    const std::function<void(char* bytes, size_t count, uint64_t offset)>& decode)
{
    wxLogNull quiet;
    BoundedTextRead result;
    contents.clear();
    wxFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return result;
    char buffer[64 * 1024];
    size_t lineLength = 0;
    size_t lineNumber = 1;
    bool afterCarriageReturn = false;
    try {
        for (;;) {
            const ssize_t count = file.Read(buffer, sizeof buffer);
            if (count == wxInvalidOffset) {
                contents.clear();
                return result;
            }
            if (count == 0)
                break;
            if (decode)
                decode(buffer, static_cast<size_t>(count), contents.size());
            for (ssize_t index = 0; index < count; ++index) {
                const char byte = buffer[index];
                // CR LF is one line end; a lone CR or LF is one too.
                const bool secondHalf = byte == '\n' && afterCarriageReturn;
                afterCarriageReturn = byte == '\r';
                if (byte == '\n' || byte == '\r') {
                    if (!secondHalf)
                        ++lineNumber;
                    lineLength = 0;
                } else if (++lineLength > maxLineBytes) {
                    contents.clear();
                    result.readable = true;
                    result.longLine = lineNumber;
                    return result;
                }
            }
            contents.append(buffer, static_cast<size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        contents.clear();
        return result;
    }
    result.readable = true;
    return result;
}

wxString LongLineMessage(const wxString& path, size_t line, size_t maxLineBytes)
{
    return wxString::Format("%s line %zu: the line is longer than %zu bytes; the file is not read.",
                            path, line, maxLineBytes);
}

bool ReplaceFileContents(const wxString& path, const std::string& contents)
{
    return ReplaceFileContentsWith(path, [&contents](const FileWriter& write) {
        return write(contents.data(), contents.size());
    });
}

bool ReplaceFileContentsWith(const wxString& path,
                             const std::function<bool(const FileWriter& write)>& produce)
{
    wxLogNull quiet;
    RemoveLeftoverTempFiles(path);
    wxFile file;
    const wxString tempPath = CreateSiblingTempFile(path, file);
    if (tempPath.empty())
        return false;
    CopyPermissions(path, tempPath);
    if (WriteAndSync(file, produce) && RenameOver(tempPath, path)) {
        SyncFolderOf(path);
        return true;
    }
    if (file.IsOpened())
        file.Close();
    wxRemoveFile(tempPath);
    return false;
}
