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

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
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

#ifdef __linux__
// How much is written before it is sent on to the disk, while the rest is
// still being made.
constexpr uint64_t kWriteBackBytes = 8 << 20;
#endif

// wxFile::Flush forces the bytes to disk (fsync), not only out of the process.
// A large file is sent to the disk piece by piece as it is written, so the
// force at the end waits for the last piece only, not for all of it.
bool WriteAndSync(wxFile& file, const std::function<bool(const FileWriter& write)>& produce)
{
    uint64_t written = 0;
    uint64_t sent = 0;
    const FileWriter write = [&](const char* bytes, size_t count) {
        if (count == 0)
            return true;
        if (file.Write(bytes, count) != count)
            return false;
        written += count;
#ifdef __linux__
        if (written - sent >= kWriteBackBytes) {
            // Only a start: a failure shows in the force at the end.
            sync_file_range(file.fd(), off64_t(sent), off64_t(written - sent),
                            SYNC_FILE_RANGE_WRITE);
            sent = written;
        }
#endif
        return true;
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

#ifdef __UNIX__
// An old file at least this large keeps its blocks until after the save: its
// contents go under a second name first, which is removed once the new file
// stands. Replacing a file frees its blocks within the rename, which for a
// job of tens of megabytes costs as long as writing it; below this size
// that is no time at all.
constexpr off_t kSetAsideBytes = 1 << 20;

// Gives the old file at `path`, when it is a large plain file, a second name
// beside it that a killed save's leftovers are removed by (".NAME" and six
// characters, as the temporary file's). The file itself stays where it is:
// the rename still replaces it in one step. The second name, or empty when
// the file was not set aside.
std::string SetAsideOldFile(const wxString& path)
{
    struct stat status;
    if (lstat(path.fn_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < kSetAsideBytes)
        return std::string();
    static const char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
    const std::string prefix =
        wxFileName(FolderOf(path), TempPrefixOf(path)).GetFullPath().fn_str().data();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < kTempSuffixLength; ++i)
            name += kCharacters[pick(random)];
        if (link(path.fn_str(), name.c_str()) == 0)
            return name;
        // A file system without hard links, or no room in the folder: the
        // rename frees the blocks then, as it always did.
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

// Removes the old files that saves set aside, one at a time on a worker
// thread, so that freeing their blocks is not part of any save's wait. The
// program waits for the last one when it ends, so none is left behind.
class SetAsideRemoval {
public:
    static SetAsideRemoval& Get()
    {
        static SetAsideRemoval removal;
        return removal;
    }

    ~SetAsideRemoval() { Wait(); }

    // Removes `name`, then syncs `folder`: the commit that returns the freed
    // blocks then happens here too, not within the next save's sync.
    void Start(std::string name, std::string folder)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_worker.joinable())
            m_worker.join();
        const auto remove = [name, folder] {
            unlink(name.c_str());
            const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor >= 0) {
                fsync(descriptor);
                close(descriptor);
            }
        };
        try {
            m_worker = std::thread(remove);
        } catch (const std::system_error&) {
            remove();
        }
    }

    // A save waits for the removal before it looks for leftovers, so it
    // never takes the removal's file for one and frees its blocks itself.
    void Wait()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    SetAsideRemoval() = default;

    std::mutex m_mutex;
    std::thread m_worker;
};
#endif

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
#ifdef __UNIX__
    SetAsideRemoval::Get().Wait();
#endif
    RemoveLeftoverTempFiles(path);
    wxFile file;
    const wxString tempPath = CreateSiblingTempFile(path, file);
    if (tempPath.empty())
        return false;
    CopyPermissions(path, tempPath);
    if (WriteAndSync(file, produce)) {
#ifdef __UNIX__
        const std::string setAside = SetAsideOldFile(path);
#endif
        if (RenameOver(tempPath, path)) {
            SyncFolderOf(path);
#ifdef __UNIX__
            if (!setAside.empty())
                SetAsideRemoval::Get().Start(setAside, FolderOf(path).fn_str().data());
#endif
            return true;
        }
#ifdef __UNIX__
        // The old file still has its own name.
        if (!setAside.empty())
            unlink(setAside.c_str());
#endif
    }
    if (file.IsOpened())
        file.Close();
    wxRemoveFile(tempPath);
    return false;
}
