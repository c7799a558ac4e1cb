/*
 * Writes the entries of an update package below a staging folder. UnpackUpdatePackage opens the
 * package and passes ReadUpdatePackage a FolderSink, which turns its calls into folders and files.
 * The sink holds one open file at a time, so each BeginFile needs its EndFile before the next one.
 * It never deletes anything: after a failure, the entries written so far remain in the staging
 * folder.
 */
#include "PackageUnpacker.h"

#include <wx/filename.h>
#include <wx/wfstream.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

class FolderSink : public PackageSink {
public:
    explicit FolderSink(const wxString& folder) : m_folder(folder) {}
    // Closes the file that an unpacking stopped midway has left open.
    ~FolderSink() override { Close(); }
    FolderSink(const FolderSink&) = delete;
    FolderSink& operator=(const FolderSink&) = delete;

    bool AddFolder(const wxString& path) override { return MakeFolders(path); }

    bool BeginFile(const wxString& path) override
    {
        const wxString target = m_folder + "/" + path;
        const wxString parent = path.BeforeLast('/');
        // A name without "/" belongs directly in the staging folder and needs no parent made.
        if (path.Contains("/") && !MakeFolders(parent))
            return false;
        // O_EXCL: an entry named twice, or named like a downloaded file, is
        // refused instead of replacing what is there; O_NOFOLLOW: never
        // through a link.
        m_file = open(target.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        return m_file >= 0;
    }

    bool WriteFile(const char* data, size_t length) override
    {
        // write may take fewer bytes than offered, so the rest is offered again; an interrupted
        // call has written nothing and is simply repeated.
        while (length > 0) {
            const ssize_t written = write(m_file, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            length -= static_cast<size_t>(written);
        }
        return true;
    }

    // A failed close counts as a failed file, since some write errors are reported only then.
    bool EndFile() override { return Close(); }

    std::uint64_t FreeBytes() const override
    {
        struct statvfs status;
        if (statvfs(m_folder.fn_str(), &status) != 0)
            return 0;
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of
        // 4096 bytes give 4096000.
        return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }

private:
    bool MakeFolders(const wxString& path)
    {
        const wxString folder = m_folder + "/" + path;
        // DirExists follows links, so a link to a folder passes it and has to be refused
        // separately.
        if (wxFileName::DirExists(folder))
            return !IsLink(folder);
        return wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    }

    static bool IsLink(const wxString& path)
    {
        struct stat status;
        // lstat looks at the name itself, not at its target. A path that cannot be examined counts
        // as a link and is refused.
        return lstat(path.fn_str(), &status) != 0 || S_ISLNK(status.st_mode);
    }

    bool Close()
    {
        if (m_file < 0)
            return true;
        const bool closed = close(m_file) == 0;
        // Reset even when close failed, so that the destructor cannot close a descriptor number
        // that has since been given to another file.
        m_file = -1;
        return closed;
    }

    const wxString m_folder;
    int m_file = -1;
};

} // namespace

PackageResult UnpackUpdatePackage(const wxString& packagePath, const wxString& stagingFolder,
                                  const PackageLimits& limits)
{
    wxFFileInputStream stream(packagePath);
    if (!stream.IsOk()) {
        PackageResult result;
        result.reason = "The update package cannot be opened.";
        return result;
    }
    FolderSink sink(stagingFolder);
    return ReadUpdatePackage(stream, sink, limits);
}
