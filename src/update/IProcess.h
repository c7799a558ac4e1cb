#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

// A child process the program started. The install script is one: it must
// outlive the program, so a detached child is left alone by Cleanup and by
// the destructor; any other child is ended with its runner.
class IProcess {
public:
    virtual ~IProcess() = default;
    IProcess(const IProcess&) = delete;
    IProcess& operator=(const IProcess&) = delete;

    // True while the child has not ended.
    virtual bool IsAlive() = 0;
    // Ends an attached child (Terminate) and releases what the runner holds.
    virtual void Cleanup() = 0;
    // Ends the child if it still runs and reaps it; returns once it is gone.
    virtual void Terminate() = 0;
    // The child's process id; -1 before it started.
    long GetPid() const { return m_pid; }

    // A mark callers may set to remember that they asked the child to stop.
    void SetKillFlag(bool kill) { m_killFlag = kill; }
    bool GetKillFlag() const { return m_killFlag; }

protected:
    IProcess() = default;
    void SetPid(long pid) { m_pid = pid; }

private:
    long m_pid = -1;
    bool m_killFlag = false;
};

// How to start a child.
struct ChildProcessOptions {
    // The argument vector; the first is the program's path. No shell reads it.
    std::vector<std::string> arguments;
    // The child's working directory; empty: the program's own.
    wxString workingDirectory;
    // Where the child's output and errors go (appended); empty: inherited.
    wxString outputLogPath;
    // The child outlives the program: its input is /dev/null, it leads a
    // session of its own, and the runner never ends it.
    bool detach = false;
    // Descriptors (such as pipes) that become the child's standard output
    // and error; -1: as above. The caller closes its copies after the start.
    int outputDescriptor = -1;
    int errorDescriptor = -1;
    // The child leads a process group of its own, so a Ctrl-C at the
    // terminal reaches the program only, which decides what its children get.
    bool ownProcessGroup = false;
};
