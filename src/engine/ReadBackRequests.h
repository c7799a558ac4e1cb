#pragma once

#include "DeviceRequests.h"
#include "ReadBackState.h"

#include <functional>

// Requests of the Data page, the memory operate dialog and the Tool menu:
// read-back, table writes, single-address operations, protection, target
// clearing and the programmer's version. Each carries what it works on, taken
// on the GUI thread when it was posted.

// Reconnects, reads the protection state, reconnects again and reads the unit.
class ReadMemUnitRequest : public GuardedRequest {
public:
    ReadMemUnitRequest(ProgramManager* owner, OperationState state, MemoryUnitState unit);
    void Complete() override;

protected:
    bool Run(OperationState& state) override;

private:
    MemoryUnitState m_unit;
};

class WriteMemUnitRequest : public GuardedRequest {
public:
    WriteMemUnitRequest(ProgramManager* owner, OperationState state, MemoryUnitState unit);
    void Complete() override;

protected:
    bool Run(OperationState& state) override;

private:
    MemoryUnitState m_unit;
};

class ReadSignalAddrRequest : public GuardedRequest {
public:
    ReadSignalAddrRequest(ProgramManager* owner, OperationState state, SingleAddressState single);
    void Complete() override;

protected:
    bool Run(OperationState& state) override;

private:
    SingleAddressState m_single;
};

// Completes with the common completion.
class WriteSingleAddrRequest : public GuardedRequest {
public:
    WriteSingleAddrRequest(ProgramManager* owner, OperationState state, SingleAddressState single);

protected:
    bool Run(OperationState& state) override;

private:
    SingleAddressState m_single;
};

// Clear Target: resets the target through the programmer.
class ExitProgramRequest : public GuardedRequest {
public:
    using GuardedRequest::GuardedRequest;
    void Complete() override;

protected:
    bool Run(OperationState& state) override;
};

// A request that speaks to the box without the connection sequence first:
// the operations that work with the target identifier already known.
class UnguardedRequest : public ThreadRequest {
public:
    UnguardedRequest(ProgramManager* owner, OperationState state);
    void Execute() final;
    void FailWith(const wxString& reason) override;

protected:
    virtual bool Run(OperationState& state) = 0;
    OperationState m_state;
};

// Encrypt Chip: the protection state, the confirmation and the write.
class EncryptChipRequest : public UnguardedRequest {
public:
    using UnguardedRequest::UnguardedRequest;
    void Complete() override;

protected:
    bool Run(OperationState& state) override;
};

// The programmer's version block, asked twice 500 ms apart (the box wants the
// second query; its answer is not used).
class ProgrammerVersionRequest : public UnguardedRequest {
public:
    using Done = std::function<void(bool, const ProgrammerVersion&, const wxString&)>;
    ProgrammerVersionRequest(ProgramManager* owner, OperationState state, Done done);
    void Complete() override;

protected:
    bool Run(OperationState& state) override;

private:
    Done m_done;
    ProgrammerVersion m_version{};
};
