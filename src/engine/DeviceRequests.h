#pragma once

#include "OperationState.h"
#include "ThreadRequest.h"

#include <atomic>
#include <memory>

// Requests that talk to the box. Each carries its own snapshot of the job and
// its own report (OperationState) and closes the link when it ends, so the
// next request enumerates the bus again.

// The connection sequence alone.
class ConnectRequest : public ThreadRequest {
public:
    ConnectRequest(ProgramManager* owner, OperationState state);
    void Execute() override;
    void Complete() override;
    bool DiscardQueuedAfterExecute() const override { return !m_result; }
    void FailWith(const wxString& reason) override;

private:
    OperationState m_state;
};

// A request that reconnects first (the reconnect guard): when the connection
// sequence fails the operation is not attempted and the report is
// "The target disconnected.".
class GuardedRequest : public ThreadRequest {
public:
    GuardedRequest(ProgramManager* owner, OperationState state);
    void Execute() final;
    // The common completion: log and status bar.
    void Complete() override;
    void FailWith(const wxString& reason) override;

protected:
    virtual bool Run(OperationState& state) = 0;
    // How many times the connection sequence runs before the operation.
    virtual int ConnectionSequences() const { return 1; }
    OperationState m_state;
};

class BlankCheckRequset : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;

protected:
    bool Run(OperationState& state) override;
};

class EraseRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;

protected:
    bool Run(OperationState& state) override;
};

class ProgramRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;

protected:
    bool Run(OperationState& state) override;
};

class VerifyRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;

protected:
    bool Run(OperationState& state) override;
};

// The target watch's look at the socket: the identification exchange alone,
// no program mode, so a board is never touched. Not an operation: it cannot
// be stopped and shows no progress.
class TargetPresenceRequest : public ThreadRequest {
public:
    // `outstanding` is cleared when the request ends, run or discarded.
    TargetPresenceRequest(ProgramManager* owner, OperationState state,
                          std::shared_ptr<std::atomic<bool>> outstanding);
    ~TargetPresenceRequest() override;
    void Execute() override;
    void Complete() override;

private:
    OperationState m_state;
    std::shared_ptr<std::atomic<bool>> m_outstanding;
    wxString m_targetId;
};

// One board of automatic mode: the job's selected operations in the order
// erase, blank check, program, verify, ending at the first that fails. The
// board passes only when every one succeeded with a good verdict.
class AutomaticBoardRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;
    // A board request dropped unrun (a queue clear) still tells the manager,
    // or automatic mode would wait for it for ever.
    ~AutomaticBoardRequest() override;
    void Complete() override;
    // The operation under way, if any, ends as a failed step.
    void FailWith(const wxString& reason) override;

protected:
    bool Run(OperationState& state) override;

private:
    bool m_completed = false;
    const char* m_stepUnderway = nullptr;
};
