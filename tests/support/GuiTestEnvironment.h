#pragma once

#include "VirtualBench.h"

#include <filesystem>

// What the GUI test main set up before the application started.
struct GuiTestEnvironment {
    static VirtualBench s_bench;            // the simulated bus and the virtual box on it
    static std::filesystem::path s_scratch; // scratch home and installation
};
