#pragma once

#include "TraceRecord.h"

#include <cstdint>
#include <limits>
#include <string>

// The arithmetic of serial numbers that every store shares: which sequences
// are usable and which number comes next, so a file and a server hand out
// the same numbers for the same history.

// The largest number a store keeps (a signed 64-bit column).
constexpr uint64_t kLargestSerial = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// False with a reason for a sequence no store can follow.
bool CheckSerialSequence(const SerialSequence& sequence, std::string& error);

// The next number on the grid start, start + step, ... above `highest` (the
// highest number at or above start already allocated, when `anyAllocated`).
// False with a reason when the grid has no number left.
bool NextSerialOnGrid(const SerialSequence& sequence, bool anyAllocated, uint64_t highest,
                      uint64_t& next, std::string& error);
