/*
 * Both requests forward to the program manager: Run does the transfer on the request's own state,
 * and Complete hands the result and that state back if there still is an owner.
 */
#include "DownloadRequests.h"

#include "ProgramManager.h"

void StartRequest::Complete()
{
    if (m_owner)
        m_owner->OnStartDone(m_result, m_state);
}

bool StartRequest::Run(OperationState& state)
{
    // Zeroed anew on each run, so no field keeps a value from an earlier one.
    DownloadRecordBytes record{};
    return m_owner->DoStartDownload(state, record);
}

FirmwareUpdateRequest::FirmwareUpdateRequest(ProgramManager* owner, OperationState state,
                                             FirmwareSource source)
    : GuardedRequest(owner, std::move(state)), m_source(std::move(source))
{
}

void FirmwareUpdateRequest::Complete()
{
    if (m_owner)
        m_owner->OnFirmwareUpdateDone(m_result, m_state);
}

bool FirmwareUpdateRequest::Run(OperationState& state)
{
    return m_owner->DoFirmwareUpdate(state, m_source);
}
