#pragma once

#include "ThreadRequest.h"

#include <memory>

class OperationStop;

// A device request the user can stop: wraps the request the manager built,
// runs it under its ticket and, when the stop cut it short, has the manager
// say so after the request's own completion. The manager wraps every request
// of the program queue, so the window can tell whether one is unfinished.
class StoppableRequest : public ThreadRequest {
public:
    StoppableRequest(ProgramManager* owner, std::shared_ptr<OperationStop> stop,
                     ThreadRequest* request);
    ~StoppableRequest() override;

    void Execute() override;
    void Complete() override;
    bool DiscardQueuedAfterExecute() const override;
    void FailWith(const wxString& reason) override;

private:
    std::shared_ptr<OperationStop> m_stop;
    std::unique_ptr<ThreadRequest> m_request;
    uint64_t m_ticket;
    bool m_stopped = false;
};
