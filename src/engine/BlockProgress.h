#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

// How far a block-wise operation (blank check, erase, program, verify) has
// come: command blocks done of those planned for all selected areas, and the
// data bytes they carried. The window keeps its pulse; a listener that can
// show real progress (the command line) reads these.
struct BlockProgress {
    size_t blocksDone = 0;
    size_t blocksPlanned = 0;
    uint64_t bytesDone = 0;
};

// What an operation did in all, handed to the window with its completion.
struct OperationTotals {
    BlockProgress progress;
    // Set by verify: where the target first differs from the job's data (the
    // lowest address of the first area that differs) and how many bytes differ.
    bool verified = false;
    std::optional<uint32_t> firstDifference;
    uint64_t differingBytes = 0;
};

// The worker's side of the progress: what has been reported so far and when,
// so that a fast transfer does not flood the GUI thread with one event per block.
struct ProgressTracker {
    static constexpr std::chrono::milliseconds kReportInterval{20};

    OperationTotals totals;
    std::chrono::steady_clock::time_point lastReport{};
};
