#pragma once

#include "VirtualChip.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The simulated target kept in a file between runs of a program, so that one
// run can program it and the next read it back. The file holds the chip's
// layout and its memories (JSON, the memories as hexadecimal text), and what
// the box was doing when the file was written: whether it was left in
// program mode, how much firmware it took, and which firmware it runs.
struct VirtualChipState {
    VirtualChip chip;
    bool inProgramMode = false;
    // The size of the firmware the box took in the run that wrote the file
    // (0: none); a box starts each run with its own firmware.
    size_t firmwareBytes = 0;
    // The version the box answers with (as it sends it), so a box that took
    // new firmware in one run still runs it in the next; none in a file
    // written before this was kept, and the box keeps its own.
    std::optional<std::array<uint8_t, 8>> firmwareVersion;
};

// Writes the state to `path` through a temporary file and a rename, so an
// interrupted write leaves the old state whole. False with the reason in
// `error`.
bool SaveVirtualChipState(const VirtualChipState& state, const std::string& path,
                          std::string& error);

// Reads a state written by SaveVirtualChipState. No value, with the reason in
// `error`, when the file cannot be read or is not such a state.
std::optional<VirtualChipState> LoadVirtualChipState(const std::string& path, std::string& error);
