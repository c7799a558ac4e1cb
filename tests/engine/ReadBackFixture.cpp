/*
 * Runs manager operations against the virtual box and cuts the growing log and report list down to
 * the part a test asks about. RunQuiet marks the end of the log, starts an operation and runs the
 * event loop until the pulse stops; Logged and LoggedError then read from that mark. Sent decodes
 * command headers from a second mark, which ForgetSent moves to the end of the reports and UseChip
 * sets back to zero. SetUp has to come first, because it gives the manager the window whose log is
 * read.
 */
#include "ReadBackFixture.h"

#include "EventLoop.h"

namespace {

constexpr uint32_t kFlash = 0x08000000;
constexpr uint32_t kOptionBase = 0x08180000;

VirtualChipLayout LayoutWithOptionBlock(const char* identifier)
{
    VirtualChipLayout layout;
    layout.identifier = identifier;
    layout.deviceName = identifier;
    layout.optionArea = {kOptionBase, 16};
    layout.protectionAddress = kOptionBase;
    return layout;
}

} // namespace

void ReadBackTest::SetUp()
{
    EngineTest::SetUp();
    m_manager->SetWindow(&m_readBackWindow);
}

void ReadBackTest::TearDown()
{
    EngineTest::TearDown();
    // Checked after the base class has torn down, so window calls made on the way out count too.
    EXPECT_FALSE(m_readBackWindow.calledOffGuiThread);
}

void ReadBackTest::UseChip(const VirtualChipLayout& layout)
{
    UseLayout(layout);
    // Rebuilding the bench means the window has to be handed over again. The mark returns to zero
    // because an old one would make Sent skip the first reports of the new box.
    m_manager->SetWindow(&m_readBackWindow);
    m_sentStart = 0;
}

std::string ReadBackTest::Logged() const
{
    std::string text;
    for (size_t i = m_runLogStart; i < m_readBackWindow.logLines.size(); ++i)
        text += m_readBackWindow.logLines[i].text;
    return text;
}

bool ReadBackTest::LoggedError() const
{
    for (size_t i = m_runLogStart; i < m_readBackWindow.logLines.size(); ++i)
        if (m_readBackWindow.logLines[i].level == LevelError)
            return true;
    return false;
}

VirtualChipLayout ReadBackTest::SmallFlashLayout()
{
    VirtualChipLayout layout = LayoutWithOptionBlock("QZ8F04");
    layout.flash = {kFlash, 4096};
    return layout;
}

VirtualChipLayout ReadBackTest::PlainEepromLayout()
{
    VirtualChipLayout layout = LayoutWithOptionBlock("QZ8N08");
    layout.flash = {kFlash, 8 * 1024};
    layout.eeprom = {0x08080000, 256};
    // Offsets 2 and 5 keep both options clear of the two protection bytes at offset 0.
    layout.optionBytes = {{"BOOT_SEL", kOptionBase + 2, 0x00},
                          {"CLOCK_TRIM", kOptionBase + 5, 0x80}};
    return layout;
}

bool ReadBackTest::RunQuiet(const std::function<void(ProgramManager&)>& start)
{
    // The mark is taken before the start, so a line logged during the call itself still belongs to
    // this run.
    m_runLogStart = m_readBackWindow.logLines.size();
    start(*m_manager);
    return RunEventLoopUntil([&] { return !m_manager->IsPulseRunning(); },
                             std::chrono::seconds(30));
}

void ReadBackTest::ConnectFirst()
{
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartConnect(); }));
    ASSERT_FALSE(m_manager->TargetId().empty());
    ForgetSent();
}

void ReadBackTest::ForgetSent()
{
    m_sentStart = m_bench.box->WrittenReports().size();
}

std::vector<SentBlock> ReadBackTest::Sent(uint8_t command) const
{
    const std::vector<HidReport> reports = m_bench.box->WrittenReports();
    std::vector<SentBlock> found;
    bool dataFollows = false;
    for (size_t i = m_sentStart; i < reports.size(); ++i) {
        const HidReport& r = reports[i];
        // The data report after a write command carries payload, not a header.
        if (dataFollows) {
            // The payload is skipped unread, since its bytes could happen to look like a header.
            dataFollows = false;
            continue;
        }
        if (r.size() < 12 || r[3] != 0x0C || (r[1] != 1 && r[1] != 2))
            continue;
        // Set before the command filter, so the payload of a write that the caller did not ask for
        // is skipped as well.
        dataFollows = r[1] == 2;
        if (r[4] != command)
            continue;
        SentBlock block;
        block.direction = r[1];
        block.command = r[4];
        block.parameter = static_cast<uint16_t>(r[5] << 8 | r[6]);
        // The address comes low byte first, unlike the parameter above: 10 00 00 08 gives
        // 0x08000010.
        block.address =
            uint32_t(r[7]) | uint32_t(r[8]) << 8 | uint32_t(r[9]) << 16 | uint32_t(r[10]) << 24;
        block.length = r[2];
        found.push_back(block);
    }
    return found;
}

void ReadBackTest::Protect()
{
    const uint32_t address = m_layout.protectionAddress;
    // Changes the chip directly, so no command block is added to what Sent counts.
    Box().ModifyChip([address](VirtualChip& chip) {
        chip.Load(ChipArea::Options, address, {0x33, 0x33});
    });
}
