/*
 * Ties a wrapped request to a stop by ticket. The ticket is taken on construction and marked as
 * running only during Execute. Ended is called from the destructor, and so also for a request that
 * never executed.
 */
#include "StoppableRequest.h"

#include "OperationStop.h"
#include "ProgramManager.h"

StoppableRequest::StoppableRequest(ProgramManager* owner, std::shared_ptr<OperationStop> stop,
                                   ThreadRequest* request)
    : ThreadRequest(owner), m_stop(std::move(stop)), m_request(request), m_ticket(m_stop->Posted())
{
}

StoppableRequest::~StoppableRequest()
{
    m_stop->Ended();
}

void StoppableRequest::Execute()
{
    // Cleared again however Execute ends: a ticket left marked would let a
    // later stop reach into the next request.
    struct RunningMark {
        OperationStop& stop;
        ~RunningMark() { stop.Running(0); }
    } mark{*m_stop};
    m_stop->Running(m_ticket);
    m_request->Execute();
    m_result = m_request->GetResult();
    // Taken while this ticket is still marked, since the mark is cleared only as Execute returns.
    m_stopped = m_stop->TakeStopped();
}

void StoppableRequest::Complete()
{
    m_request->Complete();
    if (m_stopped)
        m_owner->ReportStopped();
}

bool StoppableRequest::DiscardQueuedAfterExecute() const
{
    return m_request->DiscardQueuedAfterExecute();
}

void StoppableRequest::FailWith(const wxString& reason)
{
    // The wrapped request needs the reason because its Complete does the reporting.
    m_request->FailWith(reason);
    m_result = false;
}
