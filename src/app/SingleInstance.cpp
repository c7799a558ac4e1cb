#include "SingleInstance.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/filefn.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A later start writes the request, the first answers it. Plain lines on a
// local stream socket: the toolkit's socket library would be loaded at every
// start for these two lines alone.
constexpr char kRaiseRequest[] = "velkprog raise\n";
constexpr char kRaiseAnswer[] = "raised\n";
// How long either side waits for the other's line.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRequestWaitMs = 500;

// A name that stays the same for one installation folder from run to run
// (FNV-1a over its UTF-8 bytes).
wxString KeyOf(const wxString& folder)
{
    uint64_t hash = 1469598103934665603ull;
    const wxScopedCharBuffer bytes = folder.utf8_str();
    for (size_t i = 0; i < bytes.length(); ++i) {
        hash ^= static_cast<unsigned char>(bytes.data()[i]);
        hash *= 1099511628211ull;
    }
    return wxString::Format("velkprog-%016llx", static_cast<unsigned long long>(hash));
}

// The user's runtime folder (private to the user, emptied at logout), else
// the home folder.
wxString RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && wxDirExists(wxString::FromUTF8(runtime)))
        return wxString::FromUTF8(runtime);
    return wxGetHomeDir();
}

bool SocketAddress(const wxString& path, sockaddr_un& address)
{
    const wxScopedCharBuffer bytes = path.fn_str();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.length() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.data(), bytes.length());
    return true;
}

// Reads from `fd` until a line ends, at most `limit` bytes, waiting no
// longer than `waitMs` in all: a caller that stalls cannot hold this up.
std::string ReadLine(int fd, int waitMs, size_t limit)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string line;
    while (line.size() < limit && (line.empty() || line.back() != '\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready = {fd, POLLIN, 0};
        const int polled = poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char chunk[64];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        line.append(chunk, size_t(got));
    }
    return line;
}

bool WriteAll(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = send(fd, text, left, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        left -= size_t(written);
    }
    return true;
}

} // namespace

// Answers each later start from the event loop; a caller that connects and
// says nothing is dropped after a short wait.
class SingleInstance::Listener : public wxEventLoopSourceHandler {
public:
    Listener(int socket, std::function<void()> raise) : m_socket(socket), m_raise(std::move(raise))
    {
    }
    ~Listener() override { close(m_socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Socket() const { return m_socket; }

    void OnReadWaiting() override
    {
        const int caller = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0)
            return;
        const bool asked = ReadLine(caller, kRequestWaitMs, sizeof kRaiseRequest) == kRaiseRequest;
        if (asked && WriteAll(caller, kRaiseAnswer)) {
            // Not inside the socket's own handler: raising may show windows.
            wxTheApp->CallAfter(m_raise);
        }
        close(caller);
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    int m_socket;
    std::function<void()> m_raise;
};

SingleInstance::SingleInstance(const wxString& installationFolder)
    : m_checker(std::make_unique<wxSingleInstanceChecker>())
{
    const wxString key = KeyOf(installationFolder);
    const wxString folder = RuntimeFolder();
    m_socketPath = folder + "/" + key + ".socket";
    m_checker->Create(key + ".lock", folder);
}

SingleInstance::~SingleInstance()
{
    m_watch.reset();
    if (m_listener) {
        m_listener.reset();
        unlink(m_socketPath.fn_str());
    }
}

bool SingleInstance::IsFirst() const
{
    return !m_checker->IsAnotherRunning();
}

bool SingleInstance::RaiseFirst()
{
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, address))
        return false;
    const int first = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (first < 0)
        return false;
    const bool done =
        connect(first, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        WriteAll(first, kRaiseRequest) &&
        ReadLine(first, kAnswerWaitMs, sizeof kRaiseAnswer) == kRaiseAnswer;
    close(first);
    return done;
}

bool SingleInstance::Listen(std::function<void()> raise)
{
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, address))
        return false;
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd < 0)
        return false;
    auto listener = std::make_unique<Listener>(socketFd, std::move(raise));
    // The lock is ours, so a socket file left by a program that died is
    // stale: it is replaced, readable and writable by the user only.
    unlink(address.sun_path);
    const mode_t previous = umask(077);
    const bool bound =
        bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || listen(socketFd, 4) != 0)
        return false;
    m_watch.reset(wxEventLoopBase::AddSourceForFD(socketFd, listener.get(), wxEVENT_SOURCE_INPUT));
    if (!m_watch) {
        unlink(address.sun_path);
        return false;
    }
    m_listener = std::move(listener);
    return true;
}
