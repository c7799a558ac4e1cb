/*
 * Each request here does its device work in Run, through the manager and on the request's own
 * state, and Complete passes the outcome back to the manager. What Run fetches, such as the
 * description or the version block, stays in members until a later step or Complete uses it.
 * Unguarded requests go straight to their operation and end the device session afterwards.
 */
#include "ReadBackRequests.h"

#include "ProgramManager.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kVersionRepeatPause{500};

// The connection sequence the operation runs again after its own first steps,
// as the box saw it when those steps ran before the request was posted.
bool Reconnect(ProgramManager& owner, OperationState& state)
{
    // Connect works on the same state, so the earlier message is put back once it succeeds; a
    // failure replaces it with the disconnect text.
    const wxString kept = state.message;
    if (owner.Connect(state)) {
        state.message = kept;
        return true;
    }
    state.message = "The target disconnected.";
    return false;
}

} // namespace

// ---- Memory units -------------------------------------------------------------------

ReadMemUnitRequest::ReadMemUnitRequest(ProgramManager* owner, OperationState state,
                                       MemoryUnitState unit)
    : GuardedRequest(owner, std::move(state)), m_unit(std::move(unit))
{
}

bool ReadMemUnitRequest::Run(OperationState& state)
{
    // The description is looked up once; every step below uses it.
    m_unit.description = m_owner->TargetDescription(state);
    // Fills m_unit.protection before DoReadMemUnit receives the unit; a failure ends the run with
    // the message as this step left it.
    if (!m_owner->ReadProtectionState(state, m_unit.description, m_unit.protection))
        return false;
    if (!Reconnect(*m_owner, state))
        return false;
    return m_owner->DoReadMemUnit(state, m_unit);
}

void ReadMemUnitRequest::Complete()
{
    // The completion takes m_unit by non-const reference and moves the rows out, so the unit is
    // spent after a successful read.
    if (m_owner)
        m_owner->OnReadMemUnitDone(m_result, m_state, m_unit);
}

WriteMemUnitRequest::WriteMemUnitRequest(ProgramManager* owner, OperationState state,
                                         MemoryUnitState unit)
    : GuardedRequest(owner, std::move(state)), m_unit(std::move(unit))
{
}

bool WriteMemUnitRequest::Run(OperationState& state)
{
    // No protection read comes before a write, so m_unit.protection still holds its defaults when
    // DoWriteMemUnit gets the unit.
    m_unit.description = m_owner->TargetDescription(state);
    if (!Reconnect(*m_owner, state))
        return false;
    return m_owner->DoWriteMemUnit(state, m_unit);
}

void WriteMemUnitRequest::Complete()
{
    if (m_owner)
        m_owner->OnWriteMemUnitDone(m_result, m_state);
}

// ---- Single address -----------------------------------------------------------------

ReadSignalAddrRequest::ReadSignalAddrRequest(ProgramManager* owner, OperationState state,
                                             SingleAddressState single)
    : GuardedRequest(owner, std::move(state)), m_single(std::move(single))
{
}

bool ReadSignalAddrRequest::Run(OperationState& state)
{
    // The byte is dropped when Run returns; the completion fills the dialog from state.message
    // instead.
    uint8_t byte = 0;
    return m_owner->DoReadSignalAddr(state, m_single, byte);
}

void ReadSignalAddrRequest::Complete()
{
    if (m_owner)
        m_owner->OnReadSignalAddrDone(m_result, m_state, m_single);
}

WriteSingleAddrRequest::WriteSingleAddrRequest(ProgramManager* owner, OperationState state,
                                               SingleAddressState single)
    : GuardedRequest(owner, std::move(state)), m_single(std::move(single))
{
}

bool WriteSingleAddrRequest::Run(OperationState& state)
{
    return m_owner->DoWriteSingleAddr(state, m_single);
}

// ---- Clear target -------------------------------------------------------------------

bool ExitProgramRequest::Run(OperationState& state)
{
    return m_owner->DoClearTarget(state);
}

void ExitProgramRequest::Complete()
{
    if (m_owner)
        m_owner->OnClearTargetDone(m_result, m_state);
}

// ---- Without the connection sequence ------------------------------------------------

UnguardedRequest::UnguardedRequest(ProgramManager* owner, OperationState state)
    : ThreadRequest(owner), m_state(std::move(state))
{
}

// The session is ended after a failed Run as well as a successful one; without an owner neither
// call is made.
void UnguardedRequest::Execute()
{
    if (!m_owner) {
        m_result = false;
        return;
    }
    m_result = Run(m_state);
    // The next request enumerates the bus again.
    m_owner->EndDeviceSession();
}

void UnguardedRequest::FailWith(const wxString& reason)
{
    // The derived Complete methods hand on these two members, so the reason travels the same way
    // as an error from Run.
    m_state.message = reason;
    m_result = false;
}

bool EncryptChipRequest::Run(OperationState& state)
{
    return m_owner->DoEncryptChip(state);
}

void EncryptChipRequest::Complete()
{
    if (m_owner)
        m_owner->OnEncryptDone(m_result, m_state);
}

ProgrammerVersionRequest::ProgrammerVersionRequest(ProgramManager* owner, OperationState state,
                                                   Done done)
    : UnguardedRequest(owner, std::move(state)), m_done(std::move(done))
{
}

bool ProgrammerVersionRequest::Run(OperationState& state)
{
    // Complete passes this message to the callback, so text brought along in the snapshot must not
    // linger.
    state.message.clear();
    if (!m_owner->ReadProgrammerVersion(state, m_version))
        return false;
    // The repeat gets a state and buffer of its own, so its failure changes neither m_version nor
    // the result. When the wait returns false the repeat is skipped and the run still succeeds.
    if (m_owner->WaitUnlessStopping(kVersionRepeatPause)) {
        OperationState second;
        ProgrammerVersion ignored{};
        m_owner->ReadProgrammerVersion(second, ignored);
    }
    return true;
}

void ProgrammerVersionRequest::Complete()
{
    if (!m_owner)
        return;
    m_owner->StopProgressPulse();
    // The callback also runs after a failure, so it must check the flag before it uses the
    // version.
    if (m_done)
        m_done(m_result, m_version, m_state.message);
}
