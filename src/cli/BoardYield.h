#pragma once

#include "TraceRecord.h"

#include <string>
#include <vector>

// Yield figures from traceability records, counted by board.
//
// A board is one serial number: every operation on a chip that carries that
// number, wherever it ran. A record without a serial number belongs to a run:
// the operations one station's box ran on one chip, in the command line's
// order (connect, blank, erase, program, verify, protect); an operation that
// does not come after the one before it on that box, or another job or
// device, begins the next board. Only those operations make boards; reads,
// identification, downloads and firmware are not a board's work.
//
// A board passed when its last operation succeeded; it passed first time when
// none of its operations failed. Yield = passed / boards; first-pass yield =
// passed first time / boards. Per station, box, device and job a board counts
// with the operations it had there.
struct YieldRow {
    std::string group; // "total", "station", "box", "device", "job"
    std::string name;  // the station's, box's, device's or job's name; empty for total
    int boards = 0;
    int passed = 0;
    int firstPass = 0;

    int Failed() const { return boards - passed; }
    // Percent with one decimal, 0 with no board.
    double YieldPercent() const;
    double FirstPassYieldPercent() const;
};

// The total first, then each group's names in byte order.
std::vector<YieldRow> CountYield(const std::vector<TraceRecord>& records);
