/*
 * Checks a serial sequence and works out its next number in whole steps from the start.
 */
#include "SerialGrid.h"

bool CheckSerialSequence(const SerialSequence& sequence, std::string& error)
{
    if (sequence.step == 0 || sequence.start > kLargestSerial) {
        error = "serial numbers need a step of at least 1 and a start up to " +
                std::to_string(kLargestSerial);
        return false;
    }
    return true;
}

bool NextSerialOnGrid(const SerialSequence& sequence, bool anyAllocated, uint64_t highest,
                      uint64_t& next, std::string& error)
{
    if (!anyAllocated) {
        next = sequence.start;
        return true;
    }
    // Division rounds an off-grid number down: start 100, step 10, highest 125 gives 2 + 1 = 3
    // steps, so 130.
    const uint64_t stepsTaken = (highest - sequence.start) / sequence.step + 1;
    // Comparing step counts keeps the multiplication below from overflowing.
    if (stepsTaken > (kLargestSerial - sequence.start) / sequence.step) {
        error = "the serial numbers from " + std::to_string(sequence.start) + " are used up";
        return false;
    }
    next = sequence.start + stepsTaken * sequence.step;
    return true;
}
