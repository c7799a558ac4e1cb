/*
 * Runs the work on the box as requests, each with its own OperationState. Execute opens a
 * DeviceSession, connects or identifies the target through the ProgramManager and leaves the
 * outcome in m_result; Complete then hands that outcome to the manager. GuardedRequest fixes the
 * order, connection before operation, and its subclasses supply the operation in Run. The
 * automatic board chains several operations there and joins their reports into one.
 */
#include "DeviceRequests.h"

#include "ProgramManager.h"

#include <chrono>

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
        // The link is closed before the clock is read, so the noted time includes the closing.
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
    // A target found before the failure must not be reported as connected.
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
    // The first sequence has run above, so a count of 1 skips this loop and a count of 3 adds two
    // more, stopping at the first failure.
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
    // Connect must have filled connectedTargetId when it returns true: the optional is read here
    // without a check.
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

TargetPresenceRequest::TargetPresenceRequest(ProgramManager* owner, OperationState state,
                                             std::shared_ptr<std::atomic<bool>> outstanding)
    : ThreadRequest(owner), m_state(std::move(state)), m_outstanding(std::move(outstanding))
{
}

TargetPresenceRequest::~TargetPresenceRequest()
{
    // Cleared here rather than in Complete, so that a request discarded before it ran releases the
    // flag too.
    if (m_outstanding)
        m_outstanding->store(false);
}

void TargetPresenceRequest::Execute()
{
    if (!m_owner) {
        m_result = false;
        return;
    }
    DeviceSession session(m_owner, m_state);
    m_result = m_owner->IdentifyTarget(m_state, m_targetId);
}

void TargetPresenceRequest::Complete()
{
    if (m_owner)
        m_owner->OnTargetPresence(m_result, m_targetId);
}

bool AutomaticBoardRequest::Run(OperationState& state)
{
    struct Step {
        const char* operation; // its name in the records
        bool (ProgramManager::*run)(OperationState&);
    };
    std::vector<Step> steps;
    if (state.job.EraseType != EraseMode::None)
        steps.push_back({"erase", &ProgramManager::DoErase});
    if (state.job.BlankCheck)
        steps.push_back({"blank", &ProgramManager::DoBlankCheck});
    if (state.job.Programming)
        steps.push_back({"program", &ProgramManager::DoProgram});
    if (state.job.Verify)
        steps.push_back({"verify", &ProgramManager::DoVerify});
    // Each step starts its own report; the board's report is theirs in turn.
    wxString report;
    std::vector<OperationState::AreaReport> areas;
    // A job with no operation selected runs nothing and does not pass.
    bool passed = !steps.empty();
    for (const Step& step : steps) {
        state.message.clear();
        state.areas.clear();
        // Stays set if the operation throws, which tells FailWith the step to record; a normal
        // return clears it.
        m_stepUnderway = step.operation;
        const auto started = std::chrono::steady_clock::now();
        const bool ok = (m_owner->*step.run)(state);
        m_stepUnderway = nullptr;
        // An operation can return true and still have an area marked failed, so both decide on the
        // step.
        bool badVerdict = false;
        for (OperationState::AreaReport area : state.areas) {
            badVerdict = badVerdict || area.failed;
            // Area offsets count from the start of the step's own message; adding the length of
            // the text collected so far makes them fit the joined report. With 40 characters
            // already there, an area from 0 to 12 moves to 40 to 52.
            area.begin += report.length();
            area.end += report.length();
            areas.push_back(area);
        }
        state.steps.push_back(
            {step.operation, ok && !badVerdict, state.message,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
             std::chrono::system_clock::now()});
        // Appended only after the areas were shifted, since the shift needs the length without
        // this step's text.
        report += state.message;
        if (!report.empty() && !report.EndsWith("\n"))
            report += "\n";
        if (!ok || badVerdict) {
            passed = false;
            break;
        }
    }
    state.message = report;
    state.areas = std::move(areas);
    return passed;
}

AutomaticBoardRequest::~AutomaticBoardRequest()
{
    if (m_completed || !m_owner)
        return;
    // The callback takes a copy of the pointer, because this request is gone by the time it runs.
    ProgramManager* owner = m_owner;
    // May run on the worker: the manager hears of it on the GUI thread.
    owner->CallAfter([owner] { owner->OnAutomaticBoardDropped(); });
}

void AutomaticBoardRequest::FailWith(const wxString& reason)
{
    GuardedRequest::FailWith(reason);
    // Steps finished earlier stay in m_state.steps, so the record still shows what was done before
    // the failure.
    if (m_stepUnderway)
        m_state.steps.push_back(
            {m_stepUnderway, false, reason, m_state.seconds, std::chrono::system_clock::now()});
    m_stepUnderway = nullptr;
}

void AutomaticBoardRequest::Complete()
{
    // Keeps the destructor from reporting the same board as dropped.
    m_completed = true;
    if (m_owner)
        m_owner->OnAutomaticBoardDone(m_result, m_state);
}
