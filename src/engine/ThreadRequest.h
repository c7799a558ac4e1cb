#pragma once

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

    bool GetResult() const { return m_result; }
    ProgramManager* GetOwner() const { return m_owner; }

protected:
    ProgramManager* const m_owner;
    bool m_result = false;
};
