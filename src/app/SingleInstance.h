#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class wxEventLoopSource;
class wxSingleInstanceChecker;

// One running program per installation folder. The first start holds a lock
// and listens on a local socket, both in the user's runtime folder and named
// after the installation folder; a later start of the same installation asks
// the first to bring its window to the front, and ends.
class SingleInstance {
public:
    explicit SingleInstance(const wxString& installationFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when a program of this installation runs already.
    bool IsFirst() const;
    // Later start: asks the running program to show its window. False when
    // it could not be reached.
    bool RaiseFirst();
    // First start: `raise` runs on the GUI thread whenever a later start
    // asks. False when the socket could not be made (starts are then still
    // refused, but cannot raise this window).
    bool Listen(std::function<void()> raise);
    // Where later starts call the first.
    const wxString& SocketPath() const { return m_socketPath; }

private:
    class Listener;

    wxString m_socketPath;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<Listener> m_listener;
    // The listening socket's watch in the toolkit's event loop.
    std::unique_ptr<wxEventLoopSource> m_watch;
};
