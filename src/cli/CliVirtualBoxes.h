#pragma once

#include "VirtualBench.h"

#include <memory>
#include <string>
#include <vector>

struct CliOptions;

// The virtual boxes of one run of the command line: one or more boxes on one
// simulated bus, with the serial numbers VB0001, VB0002, ..., each keeping its
// chip in a state file of its own. One box keeps it in the --virtual-state
// file; several keep it in that folder, one file per box named by its serial.
class CliVirtualBoxes {
public:
    // The environment variable of the tests that pulls one box out mid-run:
    // "SERIAL:N" unplugs that box when its N-th report arrives.
    static constexpr const char* kUnplugVariable = "VELKPROG_TEST_UNPLUG";
    // The environment variable of the tests that works each box's socket from
    // outside the process (a run on every box has a process per box):
    // "FOLDER" places a board on the box SERIAL while the file FOLDER/SERIAL
    // exists and takes it off while it does not, as each report arrives.
    static constexpr const char* kSocketsVariable = "VELKPROG_TEST_SOCKETS";

    static std::string SerialOf(int number);

    // Puts the boxes on the bus. A run for one box (`--box SERIAL`) builds that
    // box only, so the other boxes' states stay as they are. With
    // `keepStates` false the chips are not read (enough to learn the serials).
    // False with the reason in `error`.
    bool Build(const CliOptions& options, bool keepStates, std::string& error);

    std::shared_ptr<FakeHidBackend> Bus() const { return m_bench.bus; }
    // Keeps the chip of every box the host has opened in its state file;
    // false with the reason when one could not be written.
    bool SaveOpened(std::string& error) const;

private:
    struct Box {
        std::shared_ptr<VirtualProgrammerBox> box;
        std::string statePath; // empty: not kept
    };

    bool AddBox(const CliOptions& options, int number, const std::string& statePath,
                std::string& error);
    void PlanUnplug() const;
    static bool MakeFolder(const std::string& path);

    VirtualBench m_bench;
    std::vector<Box> m_boxes;
};
