#include "DeviceRequests.h"

#include "ProgramManager.h"

namespace {

// Closes the device link when a request's Execute ends, however it ends, and
// notes how long the request ran.
class DeviceSession {
public:
    DeviceSession(ProgramManager* owner, OperationState& state)
        : m_owner(owner), m_state(state), m_started(std::chrono::steady_clock::now())
    {
    }
    ~DeviceSession()
    {
        if (m_owner)
            m_owner->EndDeviceSession();
        m_state.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    }
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

private:
    ProgramManager* m_owner;
    OperationState& m_state;
    const std::chrono::steady_clock::time_point m_started;
};

} // namespace

ConnectRequest::ConnectRequest(ProgramManager* owner, OperationState state)
    : ThreadRequest(owner), m_state(std::move(state))
{
}

void ConnectRequest::Execute()
{
    if (!m_owner) {
        m_result = false;
        return;
    }
    DeviceSession session(m_owner, m_state);
    m_result = m_owner->ConnectKnownTarget(m_state);
}

void ConnectRequest::FailWith(const wxString& reason)
{
    m_state.message = reason;
    m_state.connectedTargetId.reset();
    m_result = false;
}

void ConnectRequest::Complete()
{
    if (m_owner)
        m_owner->OnConnectDone(m_result, m_state);
}

GuardedRequest::GuardedRequest(ProgramManager* owner, OperationState state)
    : ThreadRequest(owner), m_state(std::move(state))
{
}

void GuardedRequest::Execute()
{
    if (!m_owner) {
        m_result = false;
        return;
    }
    DeviceSession session(m_owner, m_state);
    bool connected = m_owner->Connect(m_state);
    for (int run = 1; connected && run < ConnectionSequences(); ++run)
        connected = m_owner->Connect(m_state);
    if (!connected) {
        m_state.message = "The target disconnected.";
        // A box that is there but cannot be opened needs the user, not a
        // replug: say how to give access, as the connection does.
        if (m_owner->LastOpenRefused())
            m_state.message += wxString("\n") + ProgramManager::kOpenRefusedHint;
        m_result = false;
        return;
    }
    m_owner->PostConnectUpdate(*m_state.connectedTargetId);
    m_result = Run(m_state);
}

void GuardedRequest::FailWith(const wxString& reason)
{
    // The report of an area that was under way would be half a report.
    m_state.message = reason;
    m_state.areas.clear();
    m_result = false;
}

void GuardedRequest::Complete()
{
    if (m_owner)
        m_owner->OnOperationDone(m_result, m_state);
}

bool BlankCheckRequset::Run(OperationState& state)
{
    return m_owner->DoBlankCheck(state);
}

bool EraseRequest::Run(OperationState& state)
{
    return m_owner->DoErase(state);
}

bool ProgramRequest::Run(OperationState& state)
{
    return m_owner->DoProgram(state);
}

bool VerifyRequest::Run(OperationState& state)
{
    return m_owner->DoVerify(state);
}
