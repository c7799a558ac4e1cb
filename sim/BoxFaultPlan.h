#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// The faults a test asks the box to show. Command faults apply to command
// blocks of one command code (end markers are not command blocks); report
// faults apply to the report with a given number, counting every output
// report the box has received since it was made, the first being 1.
class BoxFaultPlan {
public:
    static constexpr int kEveryTime = -1;

    // What the box does differently for one command block.
    struct Verdict {
        bool dropAnswer = false;
        std::chrono::milliseconds extraDelay{0};
        std::optional<uint8_t> status;
    };

    void NoAnswerTo(uint8_t command, int times);
    void LateAnswerTo(uint8_t command, std::chrono::milliseconds delay, int times);
    void StatusFor(uint8_t command, uint8_t status, int times);
    void UnplugOn(uint8_t command, int times);
    void NoAnswerToReport(uint64_t reportNumber);
    void UnplugOnReport(uint64_t reportNumber);
    void Clear();

    // Each of these uses up the faults it returns.
    Verdict ForCommand(uint8_t command);
    bool UnplugsOnCommand(uint8_t command);
    bool DropsAnswerToReport(uint64_t reportNumber);
    bool UnplugsOnReport(uint64_t reportNumber);

private:
    enum class Kind { NoAnswer, LateAnswer, Status, Unplug };

    struct CommandFault {
        uint8_t command;
        Kind kind;
        std::chrono::milliseconds delay;
        uint8_t status;
        int remaining; // kEveryTime: no limit
    };

    bool TakeFault(uint8_t command, Kind kind, CommandFault& taken);

    std::vector<CommandFault> m_commandFaults;
    std::set<uint64_t> m_silentReports;
    std::set<uint64_t> m_unplugReports;
};
