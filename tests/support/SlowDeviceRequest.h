#pragma once

#include "FakeHidBackend.h"
#include "ThreadRequest.h"

#include <atomic>
#include <memory>

// The box on the fake bus that the test requests talk to.
std::shared_ptr<FakeHidDevice> MakeEchoBox(std::chrono::milliseconds answerDelay);

// A long device operation: many command/answer report pairs with a slow box,
// stopping between blocks when the application closes, as real operations do.
class SlowDeviceRequest : public ThreadRequest {
public:
    struct Counters {
        std::atomic<int> blocksDone{0};
        std::atomic<bool> executeEnded{false};
        std::atomic<bool> completed{false};
    };

    SlowDeviceRequest(ProgramManager* owner, int blocks, std::shared_ptr<Counters> counters)
        : ThreadRequest(owner), m_blocks(blocks), m_counters(std::move(counters))
    {
    }

    void Execute() override;
    void Complete() override { m_counters->completed = true; }

private:
    int m_blocks;
    std::shared_ptr<Counters> m_counters;
};
