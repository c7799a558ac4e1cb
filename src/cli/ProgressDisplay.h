#pragma once

#include "BlockProgress.h"

#include <chrono>
#include <cstdio>
#include <string>

// One operation's progress on standard error: a bar redrawn in place on a
// terminal, a plain line every tenth of the way otherwise (a log file or a
// CI console shows no carriage returns). Both give the real share of blocks
// done, the speed in KiB/s and the time left.
class ProgressDisplay {
public:
    ProgressDisplay(std::FILE* stream, bool terminal);

    void Begin(const std::string& operation);
    void Update(const BlockProgress& progress);
    // Ends the bar's line, so that what follows starts on a line of its own.
    void End();
    // Whether a bar is drawn and not yet ended.
    bool IsShowing() const { return m_showing; }

    // The text of one report, e.g. " 42%  123.4 KiB/s  0:12 left".
    static std::string Figures(const BlockProgress& progress, double seconds);

private:
    std::FILE* m_stream;
    bool m_terminal;
    bool m_showing = false;
    std::string m_operation;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_lastDrawn;
    int m_lastTenth = -1;
};
