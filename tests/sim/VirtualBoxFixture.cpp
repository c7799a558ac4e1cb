/*
 * Puts a fresh virtual bench behind the HID layer for each test and gives tests short calls for
 * whole exchanges over one link. Single blocks go through Read and Write, which report only
 * whether the exchange worked; whether the box accepted the command is asked separately with
 * Status. The area helpers build on these three, splitting long data into blocks, checking the
 * status after each one and closing with an end marker.
 */
#include "VirtualBoxFixture.h"

#include <algorithm>

void VirtualBoxTest::SetUp()
{
    m_bench = MakeVirtualBench(m_layout);
    InstallHidBackend(m_bench.bus);
}

void VirtualBoxTest::TearDown()
{
    // The link lets go of its handle while the virtual backend is still installed.
    m_link.Close();
    InstallHidBackend(nullptr);
}

std::optional<std::vector<uint8_t>> VirtualBoxTest::Read(uint8_t command, uint16_t parameter,
                                                         uint32_t address, uint16_t length)
{
    std::vector<uint8_t> answer(length, 0);
    DeviceCommand block;
    block.command = command;
    block.parameter = parameter;
    block.address = address;
    block.length = length;
    block.data = answer.data();
    if (!m_link.ReadCommand(block))
        return std::nullopt;
    return answer;
}

bool VirtualBoxTest::Write(uint8_t command, uint16_t parameter, uint32_t address,
                           std::vector<uint8_t> payload)
{
    DeviceCommand block;
    block.command = command;
    block.parameter = parameter;
    block.address = address;
    block.length = static_cast<uint16_t>(payload.size());
    block.data = payload.data();
    return m_link.WriteCommand(block);
}

std::optional<uint8_t> VirtualBoxTest::Status()
{
    const auto answer = Read(CommandCode::QueryStatus, 0, 0, 2);
    if (!answer)
        return std::nullopt;
    // The code is the first of the two bytes asked for.
    return (*answer)[0];
}

void VirtualBoxTest::EnterProgramMode()
{
    ASSERT_TRUE(Read(CommandCode::EnterProgramMode, 0, 0, 2));
    ASSERT_EQ(Status(), 0);
}

void VirtualBoxTest::WriteArea(uint16_t area, uint32_t address, const std::vector<uint8_t>& bytes)
{
    // With 64-byte blocks, 150 bytes go out as 64, 64 and 22. Empty input sends just the end
    // marker.
    for (size_t offset = 0; offset < bytes.size(); offset += kMaxBlockPayload) {
        const size_t count = std::min<size_t>(kMaxBlockPayload, bytes.size() - offset);
        const std::vector<uint8_t> piece(bytes.begin() + offset, bytes.begin() + offset + count);
        ASSERT_TRUE(Write(CommandCode::WriteBlock, area, address + offset, piece));
        ASSERT_EQ(Status(), 0) << "block at offset " << offset;
    }
    ASSERT_TRUE(m_link.WriteEndMarker(CommandCode::WriteBlock));
}

std::vector<uint8_t> VirtualBoxTest::ReadArea(uint16_t area, uint32_t address, size_t length)
{
    std::vector<uint8_t> bytes;
    for (size_t offset = 0; offset < length; offset += kMaxBlockPayload) {
        const auto count =
            static_cast<uint16_t>(std::min<size_t>(kMaxBlockPayload, length - offset));
        const auto piece = Read(CommandCode::ReadBlock, area, address + offset, count);
        EXPECT_TRUE(piece) << "block at offset " << offset;
        EXPECT_EQ(Status(), 0) << "block at offset " << offset;
        // A failed block ends the read early: the caller gets the bytes so far, and no end marker
        // is sent.
        if (!piece)
            return bytes;
        bytes.insert(bytes.end(), piece->begin(), piece->end());
    }
    EXPECT_TRUE(m_link.WriteEndMarker(CommandCode::ReadBlock));
    return bytes;
}

// Values wrap after 0xFF, so counts above 256 repeat.
std::vector<uint8_t> CountingBytes(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
