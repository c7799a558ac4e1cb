#pragma once

#include <chrono>
#include <string>

// The current time as a trace time: UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string TraceTimeNow();
std::string TraceTimeText(std::chrono::system_clock::time_point when);

// Brings a typed time to the trace time form so that it compares as text:
// "2026-12-18", "2026-12-18T05", "2026-12-18 05:07", "2026-12-18T05:07:12Z",
// "2026-12-18T05:07:12.345Z". False with a reason for anything else.
bool NormalizeTraceTime(const std::string& typed, std::string& normalized, std::string& error);
