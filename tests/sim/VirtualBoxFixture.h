#pragma once

#include "DeviceCommand.h"
#include "DeviceLink.h"
#include "VirtualBench.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

// The virtual box on a simulated bus with decoys, installed as the HID
// backend, and the host's own device link to talk to it.
class VirtualBoxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VirtualProgrammerBox& Box() { return *m_bench.box; }
    const VirtualChipLayout& Layout() const { return m_layout; }

    // One read block through the link; the answer bytes, none when it failed.
    std::optional<std::vector<uint8_t>> Read(uint8_t command, uint16_t parameter, uint32_t address,
                                             uint16_t length);
    // One write block through the link.
    bool Write(uint8_t command, uint16_t parameter, uint32_t address, std::vector<uint8_t> payload);
    // The status query as a plain read block, so the code itself is seen.
    std::optional<uint8_t> Status();
    // Enters program mode and expects the box to accept.
    void EnterProgramMode();
    // Writes `bytes` from `address` in blocks of at most 64 with a status check
    // after each, then the end marker, as the engine programs an area.
    void WriteArea(uint16_t area, uint32_t address, const std::vector<uint8_t>& bytes);
    // Reads `length` bytes in blocks of at most 64, then the end marker.
    std::vector<uint8_t> ReadArea(uint16_t area, uint32_t address, size_t length);

    const VirtualChipLayout m_layout = SampleChipLayout();
    VirtualBench m_bench;
    DeviceLink m_link;
};

// Bytes 0, 1, 2, ... offset by `first`, so neighbouring bytes always differ.
std::vector<uint8_t> CountingBytes(size_t count, uint8_t first = 0);
