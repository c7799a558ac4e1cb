#pragma once

#include "EventLoop.h"
#include "ProgramManager.h"
#include "RecordingWindow.h"
#include "VirtualBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The engine against the virtual box on a simulated bus, reporting to a
// recording window. The device catalogue is the staged sample catalogue.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the bench with another chip layout (call first in a test).
    void UseLayout(const VirtualChipLayout& layout);

    // Starts an operation and runs the event loop until its completion has
    // logged; returns whether it did within the time limit.
    bool Run(const std::function<void(ProgramManager&)>& start);
    // What the last Run's completion logged, as one message: its lines
    // joined, at the error level if any part was logged as an error.
    RecordingWindow::LogLine LastLog() const;
    // The same, part by part as the completion logged them.
    std::vector<RecordingWindow::LogLine> CompletionLines() const;
    std::string StatusField(int field) const;
    // Output reports the box received whose command code is `command`
    // (command reports only: byte 3 carries 0x0C).
    std::vector<HidReport> CommandReports(uint8_t command) const;

    ProgramConfigRecord& Job() { return m_manager->Config(); }
    VirtualProgrammerBox& Box() { return *m_bench.box; }

    VirtualChipLayout m_layout = SampleChipLayout();
    VirtualBench m_bench;
    RecordingWindow m_window;
    std::unique_ptr<ProgramManager> m_manager;
    size_t m_runLogStart = 0;
};

// Full 16-byte Flash rows from `address`, the bytes counting up from `first`.
std::vector<ShapeData> FlashRows(uint32_t address, size_t rows, uint8_t first = 0);

// An Intel HEX image of `size` bytes from address 0 (counting up from 1) in
// rows of 16, the last one shorter.
std::string HexImage(size_t size);
