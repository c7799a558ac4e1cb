/*
 * Holds planned faults and hands them out as matching commands or reports arrive. Command faults
 * share one list in the order they were added, and both command lookups go through TakeFault,
 * which spends one use. Report faults are sets of numbers, so a number added twice before its
 * report still fires once.
 */
#include "BoxFaultPlan.h"

#include <wx/debug.h>

void BoxFaultPlan::NoAnswerTo(uint8_t command, int times)
{
    // wxCHECK_RET also returns, so a count of 0 or -2 adds no fault.
    wxCHECK_RET(times > 0 || times == kEveryTime, "a fault needs a positive count");
    m_commandFaults.push_back({command, Kind::NoAnswer, {}, 0, times});
}

void BoxFaultPlan::LateAnswerTo(uint8_t command, std::chrono::milliseconds delay, int times)
{
    wxCHECK_RET(times > 0 || times == kEveryTime, "a fault needs a positive count");
    m_commandFaults.push_back({command, Kind::LateAnswer, delay, 0, times});
}

void BoxFaultPlan::StatusFor(uint8_t command, uint8_t status, int times)
{
    wxCHECK_RET(times > 0 || times == kEveryTime, "a fault needs a positive count");
    m_commandFaults.push_back({command, Kind::Status, {}, status, times});
}

void BoxFaultPlan::UnplugOn(uint8_t command, int times)
{
    wxCHECK_RET(times > 0 || times == kEveryTime, "a fault needs a positive count");
    m_commandFaults.push_back({command, Kind::Unplug, {}, 0, times});
}

void BoxFaultPlan::NoAnswerToReport(uint64_t reportNumber)
{
    m_silentReports.insert(reportNumber);
}

void BoxFaultPlan::UnplugOnReport(uint64_t reportNumber)
{
    m_unplugReports.insert(reportNumber);
}

void BoxFaultPlan::Clear()
{
    m_commandFaults.clear();
    m_silentReports.clear();
    m_unplugReports.clear();
}

bool BoxFaultPlan::TakeFault(uint8_t command, Kind kind, CommandFault& taken)
{
    for (auto it = m_commandFaults.begin(); it != m_commandFaults.end(); ++it) {
        if (it->command != command || it->kind != kind)
            continue;
        taken = *it;
        // The first test keeps an unlimited fault from being counted down. A count of 2 drops to
        // 1, then to 0 and is erased; the erase invalidates the iterator, hence the return right
        // after.
        if (it->remaining != kEveryTime && --it->remaining == 0)
            m_commandFaults.erase(it);
        return true;
    }
    return false;
}

// The kinds are looked up independently, so one command can spend a fault of each. Two of the same
// kind are used one after the other, oldest first.
BoxFaultPlan::Verdict BoxFaultPlan::ForCommand(uint8_t command)
{
    Verdict verdict;
    CommandFault fault{};
    if (TakeFault(command, Kind::NoAnswer, fault))
        verdict.dropAnswer = true;
    if (TakeFault(command, Kind::LateAnswer, fault))
        verdict.extraDelay = fault.delay;
    if (TakeFault(command, Kind::Status, fault))
        verdict.status = fault.status;
    return verdict;
}

bool BoxFaultPlan::UnplugsOnCommand(uint8_t command)
{
    CommandFault fault{};
    return TakeFault(command, Kind::Unplug, fault);
}

bool BoxFaultPlan::DropsAnswerToReport(uint64_t reportNumber)
{
    return m_silentReports.erase(reportNumber) > 0;
}

bool BoxFaultPlan::UnplugsOnReport(uint64_t reportNumber)
{
    return m_unplugReports.erase(reportNumber) > 0;
}
