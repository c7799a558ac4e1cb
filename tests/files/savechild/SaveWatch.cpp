// Preloaded into a save child: writes down every fsync, link, rename and
// unlink of the process, in order, to the file named by VELK_SAVE_LOG, and
// with VELK_STOP_AT_RENAME (or VELK_STOP_AT_UNLINK) set stops the process
// (SIGSTOP) right before a rename (an unlink), so that a test can kill it
// exactly there.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Note(const std::string& line)
{
    const char* log = std::getenv("VELK_SAVE_LOG");
    if (log == nullptr)
        return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0) {
        // Nothing to do: the test then misses the line and fails.
    }
    close(fd);
}

std::string PathOfDescriptor(int fd)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length < 0 ? std::string("?") : std::string(path, static_cast<size_t>(length));
}

template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    Note("fsync " + PathOfDescriptor(fd));
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int fdatasync(int fd)
{
    Note("fsync " + PathOfDescriptor(fd));
    static const auto next = Next<int (*)(int)>("fdatasync");
    return next(fd);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int rename(const char* from, const char* to)
{
    Note(std::string("rename ") + from + " " + to);
    if (std::getenv("VELK_STOP_AT_RENAME") != nullptr)
        raise(SIGSTOP);
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int link(const char* from, const char* to)
{
    Note(std::string("link ") + from + " " + to);
    static const auto next = Next<int (*)(const char*, const char*)>("link");
    return next(from, to);
}

extern "C" int unlink(const char* path)
{
    Note(std::string("unlink ") + path);
    if (std::getenv("VELK_STOP_AT_UNLINK") != nullptr)
        raise(SIGSTOP);
    static const auto next = Next<int (*)(const char*)>("unlink");
    return next(path);
}
