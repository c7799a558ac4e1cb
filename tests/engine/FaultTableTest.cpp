// Every operation against every fault the box can show: the operation ends in
// bounded time, the log says failure and never a success text for the area
// that failed, program mode is left and the job is unchanged.

#include "DeviceCommand.h"
#include "EngineFixture.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t kFlash = 0x08000000;

struct Operation {
    const char* name;
    void (ProgramManager::*start)();
    bool eeprom;      // Flash and EEPROM selected; else Flash alone
    uint8_t command;  // the command of the operation's first area that the fault hits
    const char* good; // the Flash line of a run without faults
};

struct Fault {
    const char* name;
    std::function<void(VirtualProgrammerBox&, uint8_t command)> arrange;
    bool fails; // a slow box within the time limit still succeeds
};

const Operation kOperations[] = {
    {"blank check", &ProgramManager::StartBlankCheck, false, CommandCode::BlankCheck,
     "Flash: Blank.\n"},
    {"erase", &ProgramManager::StartErase, true, CommandCode::EraseArea,
     "Flash: Erase Successful.\n"},
    {"program", &ProgramManager::StartProgram, true, CommandCode::WriteBlock,
     "Flash: Successful to program.\n"},
    {"verify", &ProgramManager::StartVerify, true, CommandCode::ReadBlock, "Flash: equal.\n"},
};

const Fault kFaults[] = {
    {"no answer", [](VirtualProgrammerBox& box, uint8_t command) { box.NoAnswerTo(command, 1); },
     true},
    {"late answer past the time limit",
     [](VirtualProgrammerBox& box, uint8_t command) { box.LateAnswerTo(command, 150ms, 1); }, true},
    {"error status",
     [](VirtualProgrammerBox& box, uint8_t command) { box.InjectStatus(command, 5, 1); }, true},
    {"unplugged mid-operation",
     [](VirtualProgrammerBox& box, uint8_t command) { box.UnplugOn(command); }, true},
    {"refuses to open", [](VirtualProgrammerBox& box, uint8_t) { box.SetRefusesOpen(true); }, true},
    {"slow box within the time limit",
     [](VirtualProgrammerBox& box, uint8_t) { box.SetReportDelay(40ms); }, false},
};

// Texts that report a Flash area as done.
bool SaysFlashSucceeded(const std::string& line)
{
    for (const char* good : {"Flash: Blank.", "Flash: Erase Successful.",
                             "Flash: Successful to program.", "Flash: equal."})
        if (line.find(good) != std::string::npos)
            return true;
    return false;
}

class FaultTableTest : public EngineTest {
protected:
    // The job: Flash rows the chip already holds (so a verify matches) and
    // EEPROM rows it does not, whose bytes are those of the first Flash
    // block: a late Flash answer read as the EEPROM's would match them.
    void PrepareJob(const Operation& operation)
    {
        Job().MemorySelectFlash = true;
        Job().MemorySelectEEPROM = operation.eeprom;
        Job().ProgramFlashData = FlashRows(kFlash, 8, 0x30);
        Job().ProgramEEPROMData = FlashRows(m_layout.eeprom.address, 2, 0x30);
        if (operation.start == &ProgramManager::StartVerify) {
            Box().ModifyChip([](VirtualChip& chip) {
                std::vector<uint8_t> bytes(128);
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<uint8_t>(0x30 + i);
                chip.Load(ChipArea::Flash, kFlash, bytes);
            });
        }
    }
};

TEST_F(FaultTableTest, EveryOperationAgainstEveryFault)
{
    for (const Operation& operation : kOperations) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(operation.name) + ", " + fault.name);
            UseLayout(m_layout);
            PrepareJob(operation);
            const ProgramConfigRecord jobBefore = Job();
            fault.arrange(Box(), operation.command);

            const auto started = Clock::now();
            ASSERT_TRUE(Run([&](ProgramManager& m) { (m.*operation.start)(); }));
            EXPECT_LT(Clock::now() - started, 10s) << "bounded";

            const auto lines = CompletionLines();
            ASSERT_FALSE(lines.empty());
            if (fault.fails) {
                EXPECT_EQ(LastLog().level, LevelError) << LastLog().text;
                EXPECT_TRUE(m_window.statusChanges.back().warn);
                for (const auto& line : lines) {
                    if (line.text.rfind("Flash: ", 0) == 0) {
                        EXPECT_EQ(line.level, LevelError) << line.text;
                    }
                    EXPECT_FALSE(SaysFlashSucceeded(line.text)) << line.text;
                }
            } else {
                EXPECT_EQ(lines.front().text, operation.good);
                EXPECT_EQ(lines.front().level, LevelSuccess);
            }
            // Whatever the Flash did, the EEPROM line tells the truth: the
            // box holds the EEPROM rows when it says they were programmed.
            for (const auto& line : lines) {
                if (line.text == "EEProm: Successful to program.\n") {
                    EXPECT_EQ(line.level, LevelSuccess);
                    EXPECT_EQ(Box().Chip().Read(ChipArea::Eeprom, m_layout.eeprom.address, 1)[0],
                              0x30);
                }
                EXPECT_NE(line.text, "EEProm: equal.\n") << "the EEPROM is blank";
            }

            Box().SetRefusesOpen(false);
            Box().Plug();
            EXPECT_FALSE(Box().InProgramMode()) << "program mode is left";
            EXPECT_EQ(Job().ProgramFlashData, jobBefore.ProgramFlashData);
            EXPECT_EQ(Job().ProgramEEPROMData, jobBefore.ProgramEEPROMData);
            EXPECT_EQ(Job().MemorySelectFlash, jobBefore.MemorySelectFlash);
            EXPECT_EQ(Job().MemorySelectEEPROM, jobBefore.MemorySelectEEPROM);
        }
    }
}

TEST_F(FaultTableTest, LateAnswersToProgramModeNeverReadAsTheNextCommand)
{
    // The box carries out the step but answers after the host's limit; the
    // answer must not be taken for the status query or the next command.
    for (uint8_t command : {CommandCode::EnterProgramMode, CommandCode::ExitProgramMode}) {
        SCOPED_TRACE(command);
        UseLayout(m_layout);
        Job().MemorySelectFlash = true;
        Job().MemorySelectEEPROM = true;
        Box().LateAnswerTo(command, 150ms, 1);
        ASSERT_TRUE(Run([](ProgramManager& m) { m.StartErase(); }));
        EXPECT_EQ(LastLog().level, LevelError) << LastLog().text;
        EXPECT_FALSE(Box().InProgramMode());
    }
}

} // namespace
