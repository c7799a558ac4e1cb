// The virtual box's target chip as the engine relies on it: identification,
// program mode, erase and blank check, write and read back, protection.

#include "VirtualBoxFixture.h"

#include <atomic>

namespace {

using Bytes = std::vector<uint8_t>;

// Status codes the box reports after a command; 0 stands for success in the checks below.
constexpr uint8_t kNotInProgramMode = 3;
constexpr uint8_t kOutOfRange = 4;
constexpr uint8_t kReadProtected = 6;
constexpr uint8_t kNotBlank = 7;

class BoxMemoryTest : public VirtualBoxTest {
protected:
    // Answer byte 1 of a blank check: 0xBB when the area is not blank.
    uint8_t BlankCheckMark(uint16_t area)
    {
        const auto answer = Read(CommandCode::BlankCheck, area, 0, 2);
        // EXPECT is used because ASSERT cannot return from a function with a result. Without an
        // answer the mark is 0, which differs from 0xBB, but the test has already been marked as
        // failed.
        EXPECT_TRUE(answer);
        return answer ? (*answer)[1] : 0;
    }

    // Leaves the box in program mode. A failed ASSERT here returns from this helper and does not
    // stop the calling test.
    void Protect()
    {
        EnterProgramMode();
        ASSERT_TRUE(Write(CommandCode::WriteBlock, MemoryArea::Options, m_layout.protectionAddress,
                          {0x33, 0x33}));
        ASSERT_EQ(Status(), 0);
    }
};

TEST_F(BoxMemoryTest, IdentificationFullAndShort)
{
    const auto full = Read(CommandCode::Identify, 1, 1, 8);
    ASSERT_TRUE(full);
    // The identifier takes the first six of the eight answer bytes; a two-byte answer carries its
    // first two characters.
    EXPECT_EQ(std::string(full->begin(), full->begin() + 6), m_layout.identifier);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Box().ExternalPower(), true) << "parameter 1: the target's own supply";

    const auto brief = Read(CommandCode::Identify, 0, 0, 2);
    ASSERT_TRUE(brief);
    EXPECT_EQ(std::string(brief->begin(), brief->end()), m_layout.identifier.substr(0, 2));
    // The power setting follows the parameter of the latest identification: 1 turned it on above,
    // 0 turns it off here.
    EXPECT_EQ(Box().ExternalPower(), false);
}

TEST_F(BoxMemoryTest, MemoryCommandsNeedProgramMode)
{
    const uint32_t flash = m_layout.flash.address;
    // A sector erase is accepted at the exact start of a sector, so the address comes from the
    // layout.
    const uint32_t sector = m_layout.nvrSectors.at(1).address;
    struct Case {
        const char* what;
        bool write;
        uint8_t command;
        uint16_t parameter;
        uint32_t address;
    };
    const Case cases[] = {
        {"erase Flash", false, CommandCode::EraseArea, MemoryArea::Flash, 0},
        {"erase EEPROM", false, CommandCode::EraseArea, MemoryArea::Eeprom, 0},
        {"erase a sector", false, CommandCode::EraseSector, 0, sector},
        {"read Flash", false, CommandCode::ReadBlock, MemoryArea::Flash, flash},
        {"write Flash", true, CommandCode::WriteBlock, MemoryArea::Flash, flash},
    };
    // Brings reads and writes to one yes or no: whether the exchange went through, not whether the
    // box agreed to the command.
    auto run = [&](const Case& c) {
        return c.write ? Write(c.command, c.parameter, c.address, {0x00, 0x00})
                       : Read(c.command, c.parameter, c.address, 2).has_value();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exchange succeeds even for a refused command; the refusal shows up in the status
        // alone.
        ASSERT_TRUE(run(c));
        EXPECT_EQ(Status(), kNotInProgramMode);
        EnterProgramMode();
        ASSERT_TRUE(run(c));
        EXPECT_EQ(Status(), 0);
        // Leaving program mode ends the pass in the state the next case needs for its first,
        // refused attempt.
        ASSERT_TRUE(Read(CommandCode::ExitProgramMode, 0, 0, 2));
        EXPECT_EQ(Status(), 0);
        EXPECT_FALSE(Box().InProgramMode());
    }
}

TEST_F(BoxMemoryTest, EraseThenBlankCheck)
{
    // Loaded straight into the chip, so there is data to find without entering program mode. The
    // offsets 100 and 7 mean that looking at the first byte alone would miss it.
    Box().ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Flash, m_layout.flash.address + 100, {0x00});
        chip.Load(ChipArea::Eeprom, m_layout.eeprom.address + 7, {0x5A});
    });
    for (uint16_t area : {MemoryArea::Flash, MemoryArea::Eeprom}) {
        SCOPED_TRACE(area);
        EXPECT_EQ(BlankCheckMark(area), 0xBB) << "no program mode needed";
        EXPECT_EQ(Status(), kNotBlank) << "the check completed and found data";

        EnterProgramMode();
        const auto erase = Read(CommandCode::EraseArea, area, 0, 2);
        ASSERT_TRUE(erase);
        // Byte 0 of the answer is the chip's own result, 0 for success; the status checked next
        // belongs to the exchange.
        EXPECT_EQ((*erase)[0], 0) << "erased";
        EXPECT_EQ(Status(), 0);

        EXPECT_NE(BlankCheckMark(area), 0xBB);
        EXPECT_EQ(Status(), 0);
    }
}

TEST_F(BoxMemoryTest, EraseThatTheChipFailsIsReportedInTheAnswer)
{
    Box().ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Flash, m_layout.flash.address, {0x00});
        chip.SetEraseFails(true);
    });
    EnterProgramMode();
    const auto erase = Read(CommandCode::EraseArea, MemoryArea::Flash, 0, 2);
    ASSERT_TRUE(erase);
    EXPECT_NE((*erase)[0], 0);
    EXPECT_EQ(Status(), 0) << "the exchange itself succeeded";
    // The failed erase must leave the loaded 0x00 byte in place.
    EXPECT_FALSE(Box().Chip().IsBlank(ChipArea::Flash));
}

TEST_F(BoxMemoryTest, SectorEraseClearsOnlyThatSector)
{
    const VirtualNvrSector& first = m_layout.nvrSectors.at(0);
    const VirtualNvrSector& second = m_layout.nvrSectors.at(1);
    Box().ModifyChip([&](VirtualChip& chip) {
        chip.Load(ChipArea::Eeprom, first.address, {0x01});
        // The marker sits in the sector's last byte, so an erase that stops short is noticed; the
        // one in the first sector shows an erase that reaches too far.
        chip.Load(ChipArea::Eeprom, second.address + second.size - 1, {0x02});
    });
    EnterProgramMode();
    const auto erase = Read(CommandCode::EraseSector, 0, second.address, 2);
    ASSERT_TRUE(erase);
    EXPECT_EQ((*erase)[0], 0);
    EXPECT_EQ(Status(), 0);
    // A copy taken now, so the two reads below look at the chip as it was right after this erase.
    const VirtualChip chip = Box().Chip();
    EXPECT_EQ(chip.Read(ChipArea::Eeprom, second.address + second.size - 1, 1), Bytes{0xFF});
    EXPECT_EQ(chip.Read(ChipArea::Eeprom, first.address, 1), Bytes{0x01});

    ASSERT_TRUE(Read(CommandCode::EraseSector, 0, second.address + 1, 2));
    EXPECT_EQ(Status(), kOutOfRange) << "no sector starts there";
}

TEST_F(BoxMemoryTest, WriteThenReadBack)
{
    struct Case {
        const char* what;
        uint16_t area;
        uint32_t address;
        size_t length;
    };
    // With blocks of 64 bytes, 150 bytes go as 64, 64 and 22. The EEPROM case covers offsets 500
    // to 539 from the start of the first sector, so it runs over into the next one.
    const Case cases[] = {
        {"Flash over several blocks and a short last one", MemoryArea::Flash,
         m_layout.flash.address + 0x40, 150},
        {"the last bytes of Flash", MemoryArea::Flash,
         m_layout.flash.address + m_layout.flash.size - 64, 64},
        {"EEPROM across a sector boundary", MemoryArea::Eeprom,
         m_layout.nvrSectors.at(0).address + 500, 40},
        {"option bytes", MemoryArea::Options, m_layout.optionBytes.at(0).address, 3},
    };
    EnterProgramMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = CountingBytes(c.length, 0x11);
        WriteArea(c.area, c.address, bytes);
        EXPECT_EQ(ReadArea(c.area, c.address, c.length), bytes);
    }
}

TEST_F(BoxMemoryTest, BlocksOutsideAnAreaAreRefused)
{
    EnterProgramMode();
    const uint32_t flashEnd = m_layout.flash.address + m_layout.flash.size;
    // The first byte is the last one of Flash and the second lies just past it, so the box has to
    // check the end of the block and not just its start.
    ASSERT_TRUE(Read(CommandCode::ReadBlock, MemoryArea::Flash, flashEnd - 1, 2));
    EXPECT_EQ(Status(), kOutOfRange);
    ASSERT_TRUE(Write(CommandCode::WriteBlock, MemoryArea::Eeprom, m_layout.flash.address, {1}));
    EXPECT_EQ(Status(), kOutOfRange) << "a Flash address is not an EEPROM address";
}

TEST_F(BoxMemoryTest, FlashProgrammingOnlyClearsBits)
{
    const uint32_t address = m_layout.flash.address;
    EnterProgramMode();
    // Programming ANDs the new byte into the old one: 0x0F & 0xF0 gives 0x00, and 0xAA & 0xFF
    // stays 0xAA. The EEPROM bytes further down are replaced, so 0xF0 is read back whole.
    WriteArea(MemoryArea::Flash, address, {0x0F, 0xAA});
    WriteArea(MemoryArea::Flash, address, {0xF0, 0xFF});
    EXPECT_EQ(ReadArea(MemoryArea::Flash, address, 2), (Bytes{0x00, 0xAA}))
        << "programming over data without an erase";
    WriteArea(MemoryArea::Eeprom, m_layout.eeprom.address, {0x0F});
    WriteArea(MemoryArea::Eeprom, m_layout.eeprom.address, {0xF0});
    EXPECT_EQ(ReadArea(MemoryArea::Eeprom, m_layout.eeprom.address, 1), Bytes{0xF0})
        << "EEPROM bytes are rewritten";
}

TEST_F(BoxMemoryTest, ProtectedChipRefusesFlashReads)
{
    const uint32_t flash = m_layout.flash.address;
    EnterProgramMode();
    EXPECT_EQ(Read(CommandCode::ReadBlock, MemoryArea::Options, m_layout.protectionAddress, 1),
              Bytes{0x44})
        << "a new chip is unprotected";

    // Protection comes after the unprotected read above, so the change from 0x44 is seen on the
    // same chip.
    Protect();
    EXPECT_TRUE(Box().Chip().IsProtected());
    struct Case {
        const char* what;
        uint16_t area;
        uint32_t address;
        uint8_t status;
    };
    // All three reads complete as exchanges; the status tells the refused one from the others.
    const Case cases[] = {
        {"Flash is refused", MemoryArea::Flash, flash, kReadProtected},
        {"the protection byte stays readable", MemoryArea::Options, m_layout.protectionAddress, 0},
        {"EEPROM stays readable", MemoryArea::Eeprom, m_layout.eeprom.address, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Read(CommandCode::ReadBlock, c.area, c.address, 1));
        EXPECT_EQ(Status(), c.status);
    }

    const auto erase = Read(CommandCode::EraseArea, MemoryArea::Flash, 0, 2);
    ASSERT_TRUE(erase);
    EXPECT_EQ(Status(), 0);
    EXPECT_FALSE(Box().Chip().IsProtected()) << "erasing Flash lifts the protection";
    // 0xFF is the erased value, so lifting the protection does not reveal what Flash held before.
    EXPECT_EQ(Read(CommandCode::ReadBlock, MemoryArea::Flash, flash, 1), Bytes{0xFF});
    EXPECT_EQ(Status(), 0);
}

TEST_F(BoxMemoryTest, ChipKeepsItsContentsAcrossConnectionsAndUnplugging)
{
    const uint32_t address = m_layout.flash.address + 0x200;
    EnterProgramMode();
    WriteArea(MemoryArea::Flash, address, {0xDE, 0xAD});
    ASSERT_TRUE(Read(CommandCode::ExitProgramMode, 0, 0, 2));
    m_link.Close();

    Box().Unplug();
    Box().Plug();
    // A new link replaces the closed one, so the commands are built by hand here instead of going
    // through the fixture's helpers.
    DeviceLink another;
    // Both commands write into this buffer; the read overwrites the answer to entering program
    // mode.
    uint8_t answer[2] = {};
    DeviceCommand enter{CommandCode::EnterProgramMode, 0, 0, 2, answer};
    ASSERT_TRUE(another.ReadCommand(enter));
    DeviceCommand read{CommandCode::ReadBlock, MemoryArea::Flash, address, 2, answer};
    ASSERT_TRUE(another.ReadCommand(read));
    EXPECT_EQ(Bytes(answer, answer + 2), (Bytes{0xDE, 0xAD}));
}

TEST_F(BoxMemoryTest, ABoxFollowingItsSocketSeesTheBoardGoAndAFreshOneCome)
{
    constexpr uint8_t kNoTarget = 12;
    const uint32_t address = m_layout.flash.address + 0x200;
    // Atomic, so the box may ask from another thread while the test changes the value.
    std::atomic<bool> placed{true};
    Box().FollowSocket([&placed] { return placed.load(); });
    EnterProgramMode();
    WriteArea(MemoryArea::Flash, address, {0xDE, 0xAD});

    // The very next report finds the socket empty: program mode went with
    // the board, and identification answers no target.
    placed = false;
    // An empty socket still answers with the full eight bytes, all zero.
    EXPECT_EQ(Read(CommandCode::Identify, 0, 1, 8), Bytes(8, 0));
    EXPECT_FALSE(Box().TargetPlaced());
    EXPECT_FALSE(Box().InProgramMode());
    ASSERT_TRUE(Read(CommandCode::EnterProgramMode, 0, 0, 2));
    EXPECT_EQ(Status(), kNoTarget);

    placed = true;
    // Program mode was lost with the old board and has to be entered again before Flash can be
    // read.
    EnterProgramMode();
    EXPECT_NE(ReadArea(MemoryArea::Flash, address, 2), (Bytes{0xDE, 0xAD})) << "a fresh board";
    // The callback holds a reference to the local "placed", so it is taken off before that
    // variable goes away.
    Box().FollowSocket({});
}

TEST_F(BoxMemoryTest, ClearTargetLeavesProgramMode)
{
    EnterProgramMode();
    ASSERT_TRUE(Write(CommandCode::ClearTarget, 0, 0, {0x00, 0x00}));
    EXPECT_EQ(Status(), 0);
    EXPECT_FALSE(Box().InProgramMode());
}

} // namespace
