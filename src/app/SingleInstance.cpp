#include "SingleInstance.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr char kTopic[] = "velkprog";
constexpr char kRaiseCommand[] = "raise";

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

class RaiseConnection : public wxConnection {
public:
    explicit RaiseConnection(std::function<void()> raise) : m_raise(std::move(raise)) {}

    bool OnExec(const wxString& topic, const wxString& data) override
    {
        if (topic != kTopic || data != kRaiseCommand)
            return false;
        // Not inside the socket's own handler: raising may show windows.
        wxTheApp->CallAfter(m_raise);
        return true;
    }

private:
    std::function<void()> m_raise;
};

class RaiseServer : public wxTCPServer {
public:
    explicit RaiseServer(std::function<void()> raise) : m_raise(std::move(raise)) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override
    {
        return topic == kTopic ? new RaiseConnection(m_raise) : nullptr;
    }

private:
    std::function<void()> m_raise;
};

} // namespace

SingleInstance::SingleInstance(const wxString& installationFolder)
    : m_checker(std::make_unique<wxSingleInstanceChecker>())
{
    const wxString key = KeyOf(installationFolder);
    const wxString folder = RuntimeFolder();
    m_socketPath = folder + "/" + key + ".socket";
    m_checker->Create(key + ".lock", folder);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsFirst() const
{
    return !m_checker->IsAnotherRunning();
}

bool SingleInstance::RaiseFirst()
{
    // Failures are told by the caller, not in the toolkit's message boxes.
    wxLogNull quiet;
    wxTCPClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", m_socketPath, kTopic));
    if (!connection)
        return false;
    const bool done = connection->Execute(kRaiseCommand);
    connection->Disconnect();
    return done;
}

bool SingleInstance::Listen(std::function<void()> raise)
{
    // The lock is ours, so a socket file left by a program that died is
    // stale; the server replaces it and makes it readable by the user only.
    wxLogNull quiet;
    auto server = std::make_unique<RaiseServer>(std::move(raise));
    if (!server->Create(m_socketPath))
        return false;
    m_server = std::move(server);
    return true;
}
