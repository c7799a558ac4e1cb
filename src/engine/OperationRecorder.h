#pragma once

#include <chrono>
#include <optional>
#include <string>

// One device operation as it ended, for a record kept outside the window (the
// traceability log). Texts are UTF-8.
struct CompletedOperation {
    std::string operation; // "connect", "blank", "erase", "program", "verify"
    // False also when the exchange went well but the target's verdict is bad
    // ("Not Blank.", "unequal."): the board did not pass.
    bool ok = false;
    std::string message;
    double seconds = 0;
    // When it ended, for an operation that ended before it was told (a
    // board's earlier operations); none: just now.
    std::optional<std::chrono::system_clock::time_point> ended;
    std::string boxSerial; // empty when no box was opened
    std::string targetId;
    std::string device;
    std::string jobFile;   // the configuration the job came from; empty if none
    std::string flashFile; // the job's Flash image file; empty if none
};

// Told of every device operation's end, on the GUI thread, after the window
// was. An implementation must return quickly: it runs in the completion.
class IOperationRecorder {
public:
    virtual ~IOperationRecorder() = default;
    virtual void OnOperationCompleted(const CompletedOperation& operation) = 0;
};
