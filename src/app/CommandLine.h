#pragma once

#include <cstdio>
#include <optional>

// The arguments that need no window: --help and --version print and the
// process ends at once, before the toolkit looks for a display. Other
// arguments are left to the toolkit (its own display options).
//
// Returns the exit status when the process is to end now; nullopt when the
// window is to start. `summary` is the paragraph --help gives the program.
std::optional<int> HandleCommandLine(int argc, char** argv, const char* summary, std::FILE* out);
