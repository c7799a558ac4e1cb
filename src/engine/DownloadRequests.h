#pragma once

#include "DeviceRequests.h"
#include "DownloadRecord.h"

// Hands the whole job to the box. The reconnect guard runs the connection
// sequence twice: the box keeps the job for the target it last identified.
class StartRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;
    void Complete() override;

protected:
    int ConnectionSequences() const override { return 2; }
    bool Run(OperationState& state) override;
};

// Replaces the box's own firmware with the image named when it was posted.
class FirmwareUpdateRequest : public GuardedRequest {
public:
    FirmwareUpdateRequest(ProgramManager* owner, OperationState state, FirmwareSource source);
    void Complete() override;

protected:
    bool Run(OperationState& state) override;

private:
    const FirmwareSource m_source;
};
