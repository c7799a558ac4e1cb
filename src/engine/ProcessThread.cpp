#include "ProcessThread.h"

#include "ThreadRequest.h"

#include <memory>
#include <new>
#include <stdexcept>

ProcessThread::ProcessThread() : wxThread(wxTHREAD_JOINABLE) {}

ProcessThread::~ProcessThread()
{
    Clear();
}

void ProcessThread::Post(ThreadRequest* request)
{
    wxCHECK_RET(request, "null request posted");
    if (m_queue.Post(request) != wxMSGQUEUE_NO_ERROR)
        delete request;
}

void ProcessThread::Clear()
{
    // The queue's own Clear would drop the pointers and leak the requests.
    ThreadRequest* request = nullptr;
    while (m_queue.ReceiveTimeout(0, request) == wxMSGQUEUE_NO_ERROR)
        delete request;
}

void ProcessThread::ExecuteReportingFailure(ThreadRequest& request)
{
    // An exception leaving Entry would end the worker for good: the request's
    // completion would never run, the pulse never stop and every later request
    // wait forever. Whatever Execute throws is that request's failure alone.
    try {
        request.Execute();
        return;
    } catch (const std::bad_alloc&) {
        request.FailWith(kOutOfMemoryText);
    } catch (const std::exception& error) {
        request.FailWith(wxString(kUnexpectedFailureText) + " " + wxString::FromUTF8(error.what()));
    } catch (...) {
        request.FailWith(kUnexpectedFailureText);
    }
}

wxThread::ExitCode ProcessThread::Entry()
{
    while (!TestDestroy()) {
        ThreadRequest* taken = nullptr;
        if (m_queue.ReceiveTimeout(kQueueWaitMs, taken) != wxMSGQUEUE_NO_ERROR || !taken)
            continue;
        std::shared_ptr<ThreadRequest> request(taken);
        ExecuteReportingFailure(*request);
        // Discarded here, on the worker, before it can take the next one:
        // cleared from the completion, they would already have run.
        if (request->DiscardQueuedAfterExecute())
            Clear();
        // The deferred call owns the request from here: it is deleted after
        // Complete runs, or with the pending call if this handler goes first.
        CallAfter([request] { request->Complete(); });
    }
    return nullptr;
}
