#pragma once

#include <wx/event.h>
#include <wx/msgqueue.h>
#include <wx/thread.h>

class ThreadRequest;

// A joinable worker that runs the requests of its own queue one after another,
// in posting order, and schedules each completion on the GUI thread through
// its event-handler part.
class ProcessThread : public wxThread, public wxEvtHandler {
public:
    // How long one wait on the queue lasts before the stop request is checked.
    static constexpr int kQueueWaitMs = 50;
    // What a request reports when its Execute ended in an exception.
    static constexpr const char* kOutOfMemoryText =
        "Not enough memory: the operation was abandoned.";
    static constexpr const char* kUnexpectedFailureText = "The operation failed unexpectedly.";

    ProcessThread();
    ~ProcessThread() override;

    // Takes ownership of the request. Never blocks beyond the queue's lock.
    void Post(ThreadRequest* request);
    // Removes and deletes every request not yet taken by the worker.
    void Clear();

protected:
    ExitCode Entry() override;

private:
    static void ExecuteReportingFailure(ThreadRequest& request);

    wxMessageQueue<ThreadRequest*> m_queue;
};

// The worker for every device operation.
class ProgramThread : public ProcessThread {};

// The worker that loads and saves configurations and image files.
class FileOperateThread : public ProcessThread {};
