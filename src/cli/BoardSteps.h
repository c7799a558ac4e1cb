#pragma once

#include "OperationRecorder.h"

#include <utility>
#include <vector>

// The operations of the board in progress as the engine tells of them, kept
// until the board's verdict: each becomes a record of its own, as when they
// are run one by one, and carries the board's serial number.
class BoardSteps : public IOperationRecorder {
public:
    void OnOperationCompleted(const CompletedOperation& operation) override
    {
        m_steps.push_back(operation);
    }
    std::vector<CompletedOperation> Take() { return std::exchange(m_steps, {}); }

private:
    std::vector<CompletedOperation> m_steps;
};
