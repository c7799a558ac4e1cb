// Every device operation against every fault the box can show, each followed
// by the operations a user runs next. The faulted operation must end in
// bounded time and say it failed; the operations after it must tell the
// truth about the chip, whenever the answer the host gave up on arrives:
// no success text when the chip does not match, the right verdict when it
// does.

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "DeviceCommand.h"
#include "EventLoop.h"
#include "ReadBackFixture.h"
#include "ScratchFolder.h"
#include "UpdateManager.h"
#include "UsbmsFile.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Lines = std::vector<RecordingWindow::LogLine>;

constexpr uint32_t kFlash = 0x08000000;
constexpr uint8_t kFirst = 0x30; // the first byte of the job's rows

// The table's box answers within 450 ms at the latest; the link is
// told so, which keeps a cell to about that long. The real bound is checked
// below with the link's own setting.
constexpr auto kTableLongestAnswer = 450ms;
// How late answers come: from just past the host's 100 ms limit up to the
// bound, with the delays seen to slip past a link that only waited for a
// quiet moment.
const std::chrono::milliseconds kLateDelays[] = {120ms, 210ms, 250ms, 280ms, 440ms};

class FaultTableTest;

struct Operation {
    const char* name;
    uint8_t command; // the command block the fault falls on
    // An unanswered identification is repeated once: a single late or
    // missing answer may end in a truthful success.
    bool repeatsOnce;
    std::function<void(FaultTableTest&)> prepare;
    std::function<void(FaultTableTest&, ProgramManager&)> start;
};

void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.name;
}

struct Fault {
    std::string name;
    std::function<void(VirtualProgrammerBox&, uint8_t command)> arrange;
    // How long after the faulted operation started its answer may still
    // come: the operations after it run at least that long.
    std::chrono::milliseconds lateBy{0};
    bool timesOut = false;
};

std::vector<Fault> Faults()
{
    std::vector<Fault> faults = {
        {"no answer", [](VirtualProgrammerBox& box, uint8_t c) { box.NoAnswerTo(c, 1); },
         kTableLongestAnswer, true},
        {"error status", [](VirtualProgrammerBox& box, uint8_t c) { box.InjectStatus(c, 5, 1); }},
        {"unplugged", [](VirtualProgrammerBox& box, uint8_t c) { box.UnplugOn(c); }},
    };
    for (const auto delay : kLateDelays) {
        faults.push_back(
            {"late by " + std::to_string(delay.count()) + " ms",
             [delay](VirtualProgrammerBox& box, uint8_t c) { box.LateAnswerTo(c, delay, 1); },
             delay, true});
    }
    return faults;
}

std::vector<uint8_t> JobBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(kFirst + i);
    return bytes;
}

class FaultTableTest : public ReadBackTest, public ::testing::WithParamInterface<Operation> {
public:
    // What the operations of the table reach.
    using EngineTest::Job;
    using EngineTest::m_layout;
    using EngineTest::m_manager;
    using ReadBackTest::ConnectFirst;
    using ReadBackTest::m_readBackWindow;

    void SetUp() override
    {
        ReadBackTest::SetUp();
        SetAppDirForTesting(AppDir());
        m_keptFirmwarePath = UpdateManager::GetInstance().GetFirmwarePath();
        UpdateManager::GetInstance().SetFirmwarePath(
            m_scratch.Write("fw-2.0.0.1.hex", HexImage(100)));
    }

    void TearDown() override
    {
        SetLongestAnswer(DeviceLink::kLongestAnswer);
        UpdateManager::GetInstance().SetFirmwarePath(m_keptFirmwarePath);
        SetAppDirForTesting("");
        wxFileName::Rmdir(AppDir(), wxPATH_RMDIR_RECURSIVE);
        ReadBackTest::TearDown();
    }

    static void SetLongestAnswer(std::chrono::milliseconds bound)
    {
        auto device = std::dynamic_pointer_cast<UsbmsFile>(
            AppFileFactory::GetInstance().GetFile(USBMS_FILE, wxString()));
        ASSERT_TRUE(device);
        device->SetLongestAnswer(bound);
    }

    // A fresh box whose Flash holds the job's first 128 bytes; the EEPROM
    // is blank.
    void FreshBench()
    {
        UseChip(SampleChipLayout());
        LoadChip();
    }

    void LoadChip()
    {
        const VirtualChipLayout layout = m_layout;
        Box().ModifyChip([layout](VirtualChip& chip) {
            chip = VirtualChip(layout);
            chip.Load(ChipArea::Flash, kFlash, JobBytes(128));
        });
    }

    // Flash rows the chip holds and EEPROM rows it does not, whose bytes are
    // those of the first Flash block: a Flash answer taken for the EEPROM's
    // would match them.
    void SelectBothAreas()
    {
        Job().MemorySelectFlash = true;
        Job().MemorySelectEEPROM = true;
        Job().ProgramFlashData = FlashRows(kFlash, 8, kFirst);
        Job().ProgramEEPROMData = FlashRows(m_layout.eeprom.address, 2, kFirst);
    }

    Lines RunLines() const
    {
        const auto& all = m_readBackWindow.logLines;
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_runLogStart, all.size())),
                all.end()};
    }

    // No line at a level other than the error level says what the chip does
    // not show: the Flash holds the job's first 128 bytes, the EEPROM is
    // blank unless a program wrote the job's rows.
    void ExpectTruthful(const Lines& lines)
    {
        const VirtualChip chip = Box().Chip();
        for (const auto& line : lines) {
            if (line.level == LevelError)
                continue;
            const std::string& text = line.text;
            EXPECT_EQ(text.find("EEProm: equal."), std::string::npos) << "the EEPROM is blank";
            EXPECT_EQ(text.find("Flash: Blank."), std::string::npos) << "the Flash holds the job";
            if (text.find("EEProm: Successful to program.") != std::string::npos) {
                EXPECT_EQ(chip.Read(ChipArea::Eeprom, m_layout.eeprom.address, 32), JobBytes(32))
                    << text;
            }
            if (text.find("Successful to connect target.") != std::string::npos) {
                EXPECT_EQ(m_manager->TargetId(), m_layout.identifier) << text;
            }
            if (text.find("Successful to Read.") != std::string::npos && m_dialog) {
                EXPECT_EQ(m_dialog->value, "40") << "the Flash byte at 0x08000010";
            }
        }
    }

    // The operations a user runs next, each knowing what the chip holds.
    void Probe()
    {
        {
            SCOPED_TRACE("verify: the Flash matches, the EEPROM does not");
            LoadChip();
            SelectBothAreas();
            ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartVerify(); }));
            const Lines lines = RunLines();
            ExpectTruthful(lines);
            ASSERT_EQ(lines.size(), 2u) << Logged();
            EXPECT_EQ(lines[0].text, "Flash: equal.\n");
            EXPECT_EQ(lines[0].level, LevelSuccess);
            EXPECT_EQ(lines[1].text, "EEProm: unequal.\n");
            EXPECT_EQ(lines[1].level, LevelError);
        }
        {
            SCOPED_TRACE("program: the box refuses every write");
            Box().InjectStatus(CommandCode::WriteBlock, 5, VirtualProgrammerBox::kEveryTime);
            Job().ProgramFlashData = FlashRows(kFlash + 0x100, 2, 0x55);
            ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartProgram(); }));
            Box().ClearFaults();
            EXPECT_TRUE(LoggedError()) << Logged();
            ExpectTruthful(RunLines());
            for (const auto& line : RunLines())
                EXPECT_EQ(line.text.find("Successful"), std::string::npos) << line.text;
        }
        {
            SCOPED_TRACE("connect");
            ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartConnect(); }));
            EXPECT_EQ(Logged(), "Successful to connect target.");
            EXPECT_EQ(m_manager->TargetId(), m_layout.identifier);
        }
        EXPECT_FALSE(Box().InProgramMode());
    }

    // Probes until an answer the faulted operation gave up on has surely
    // come, on a bus with real frames, so that it can arrive in the middle
    // of an exchange.
    void ProbeUntil(Clock::time_point until)
    {
        Box().SetReportDelay(1ms);
        int rounds = 0;
        do {
            SCOPED_TRACE("probe round " + std::to_string(++rounds));
            Probe();
        } while (Clock::now() < until && !HasFatalFailure());
        Box().SetReportDelay(0ms);
    }

    void RunCell(const Operation& operation, const Fault& fault)
    {
        FreshBench();
        operation.prepare(*this);
        fault.arrange(Box(), operation.command);

        const auto started = Clock::now();
        ASSERT_TRUE(RunQuiet([&](ProgramManager& m) { operation.start(*this, m); }));
        EXPECT_LT(Clock::now() - started, 10s) << "bounded";
        if (operation.repeatsOnce && fault.timesOut) {
            if (!LoggedError()) {
                EXPECT_EQ(m_manager->TargetId(), m_layout.identifier);
            }
        } else {
            EXPECT_TRUE(LoggedError()) << "the faulted operation says it failed: " << Logged();
        }
        ExpectTruthful(RunLines());

        Box().ClearFaults();
        Box().Plug();
        ProbeUntil(started + fault.lateBy + 100ms);
    }

    static wxString AppDir()
    {
        static const wxString folder = wxFileName::GetTempDir() + "/velk-fault-table-" +
                                       wxString::Format("%lu", wxGetProcessId()) + "/";
        return folder;
    }

    ScratchFolder m_scratch;
    wxString m_keptFirmwarePath;
    std::shared_ptr<FakeAddressDialog> m_dialog;
};

void StartVerify(FaultTableTest&, ProgramManager& m)
{
    m.StartVerify();
}

const Operation kOperations[] = {
    {"connect", CommandCode::Identify, true, [](FaultTableTest&) {},
     [](FaultTableTest&, ProgramManager& m) { m.StartConnect(); }},
    {"blank check", CommandCode::BlankCheck, false, [](FaultTableTest& t) { t.SelectBothAreas(); },
     [](FaultTableTest&, ProgramManager& m) { m.StartBlankCheck(); }},
    {"erase", CommandCode::EraseArea, false, [](FaultTableTest& t) { t.SelectBothAreas(); },
     [](FaultTableTest&, ProgramManager& m) { m.StartErase(); }},
    {"program", CommandCode::WriteBlock, false,
     [](FaultTableTest& t) {
         // The EEPROM rows run past the end of the EEPROM: the box refuses
         // them, and only a misread status could make them a success.
         t.SelectBothAreas();
         const VirtualMemoryRange eeprom = t.m_layout.eeprom;
         t.Job().ProgramEEPROMData = FlashRows(eeprom.address + eeprom.size - 16, 2, kFirst);
     },
     [](FaultTableTest&, ProgramManager& m) { m.StartProgram(); }},
    {"verify", CommandCode::ReadBlock, false, [](FaultTableTest& t) { t.SelectBothAreas(); },
     StartVerify},
    {"read back the Flash", CommandCode::ReadBlock, false,
     [](FaultTableTest& t) { t.m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash); },
     [](FaultTableTest&, ProgramManager& m) { m.StartReadMemUnit(); }},
    {"write the Flash table", CommandCode::WriteBlock, false,
     [](FaultTableTest& t) {
         t.SelectBothAreas();
         t.m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
     },
     [](FaultTableTest&, ProgramManager& m) { m.StartWriteMemUnit(); }},
    {"read one byte", CommandCode::ReadBlock, false,
     [](FaultTableTest& t) { t.m_dialog = std::make_shared<FakeAddressDialog>("08000010", ""); },
     [](FaultTableTest& t, ProgramManager& m) { m.StartReadSignalAddr(t.m_dialog); }},
    {"write one byte", CommandCode::WriteBlock, false,
     [](FaultTableTest& t) { t.m_dialog = std::make_shared<FakeAddressDialog>("08000200", "12"); },
     [](FaultTableTest& t, ProgramManager& m) { m.StartWriteSingleAddr(t.m_dialog); }},
    {"protect", CommandCode::WriteBlock, false,
     [](FaultTableTest& t) {
         t.ConnectFirst();
         t.m_readBackWindow.confirmEncrypt = true;
     },
     [](FaultTableTest&, ProgramManager& m) { m.EncryptChip(); }},
    {"clear the target", CommandCode::ClearTarget, false, [](FaultTableTest&) {},
     [](FaultTableTest&, ProgramManager& m) { m.StartClearTarget(); }},
    {"download", CommandCode::Download, false, [](FaultTableTest& t) { t.SelectBothAreas(); },
     [](FaultTableTest&, ProgramManager& m) { m.StartSequence(); }},
    {"firmware", CommandCode::FirmwarePiece, false, [](FaultTableTest&) {},
     [](FaultTableTest&, ProgramManager& m) { m.StartFirmwareUpdate(); }},
};

TEST_P(FaultTableTest, EveryFaultThenTheNextOperationsTellTheTruth)
{
    SetLongestAnswer(kTableLongestAnswer);
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(std::string(GetParam().name) + ", " + fault.name);
        RunCell(GetParam(), fault);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultTableTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// The table's box is quick; a real one may take the link's full bound. A
// verify whose Flash read is answered just before the bound, or never, is
// still followed by operations that tell the truth.
class RealBoundTest : public FaultTableTest {};

TEST_F(RealBoundTest, AnswersUpToTheLinksOwnBound)
{
    const Fault faults[] = {
        {"late by 1950 ms",
         [](VirtualProgrammerBox& box, uint8_t c) { box.LateAnswerTo(c, 1950ms, 1); }, 1950ms,
         true},
        {"no answer", [](VirtualProgrammerBox& box, uint8_t c) { box.NoAnswerTo(c, 1); },
         DeviceLink::kLongestAnswer, true},
    };
    const Operation& verify = kOperations[4];
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        RunCell(verify, fault);
    }
}

TEST_F(FaultTableTest, LateAnswersToProgramModeNeverReadAsTheNextCommand)
{
    // The box carries the step out but answers after the host's limit.
    SetLongestAnswer(kTableLongestAnswer);
    for (const uint8_t command : {CommandCode::EnterProgramMode, CommandCode::ExitProgramMode}) {
        const Operation erase = {"erase", command, false,
                                 [](FaultTableTest& t) { t.SelectBothAreas(); },
                                 [](FaultTableTest&, ProgramManager& m) { m.StartErase(); }};
        for (const auto delay : {120ms, 250ms}) {
            SCOPED_TRACE(std::to_string(command) + " late by " + std::to_string(delay.count()));
            RunCell(erase, {"late",
                            [delay](VirtualProgrammerBox& box, uint8_t c) {
                                box.LateAnswerTo(c, delay, 1);
                            },
                            delay, true});
        }
    }
}

} // namespace
