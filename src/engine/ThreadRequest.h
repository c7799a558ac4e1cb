#pragma once

#include <wx/string.h>

class ProgramManager;

// One unit of work for a worker thread. The manager creates it on the GUI
// thread; the queue owns it until a worker takes it; the worker runs Execute;
// Complete then runs on the GUI thread and the request is deleted after it.
// A request discarded by a queue clear is deleted without either call.
class ThreadRequest {
public:
    explicit ThreadRequest(ProgramManager* owner) : m_owner(owner) {}
    virtual ~ThreadRequest() = default;
    ThreadRequest(const ThreadRequest&) = delete;
    ThreadRequest& operator=(const ThreadRequest&) = delete;

    // Worker thread: performs the operation and stores the outcome.
    virtual void Execute() = 0;
    // GUI thread: hands the outcome to the owner's completion handler.
    virtual void Complete() = 0;

    // Asked by the worker right after Execute: whether the requests queued
    // behind this one must be discarded unrun (a failed connection: the
    // operations behind it would only run against an absent target).
    virtual bool DiscardQueuedAfterExecute() const { return false; }

    // Worker or GUI thread, instead of a finished Execute: the request could
    // not run (no worker to take it, or Execute ended in an exception). It
    // reports `reason` as its failure and lets go of what it had read, so
    // Complete tells the user and changes nothing else.
    virtual void FailWith(const wxString& reason)
    {
        (void)reason;
        m_result = false;
    }

    bool GetResult() const { return m_result; }
    ProgramManager* GetOwner() const { return m_owner; }

protected:
    ProgramManager* const m_owner;
    bool m_result = false;
};
