/*
 * Gives each engine test a virtual bench, a ProgramManager working against it and a window that
 * records what the manager reports. SetUp builds them through UseLayout, which a test may call
 * again for another chip. Run marks the end of the log, starts an operation and runs the event
 * loop until the log grows; CompletionLines and LastLog then read from that mark. StatusField and
 * CommandReports search everything recorded so far, not just the last run.
 */
#include "EngineFixture.h"

#include "DeviceSetup.h"
#include "catalogue/DeviceCatalogue.h"

#include <algorithm>
#include <cstdio>

void EngineTest::SetUp()
{
    UseLayout(m_layout);
}

void EngineTest::UseLayout(const VirtualChipLayout& layout)
{
    // The old manager goes before the bench it worked on is replaced, and the new one is made only
    // once the new link is installed.
    m_manager.reset();
    m_layout = layout;
    m_bench = MakeVirtualBench(layout);
    InstallDeviceLink(m_bench.bus);
    m_manager = std::make_unique<ProgramManager>();
    m_manager->SetWindow(&m_window);
    // The main window loads the families at start-up; the engine relies on it.
    DeviceCatalogue::GetInstance().Select("null", wxString());
}

void EngineTest::TearDown()
{
    m_manager.reset();
    InstallHidBackend(nullptr);
    EXPECT_FALSE(m_window.calledOffGuiThread);
}

bool EngineTest::Run(const std::function<void(ProgramManager&)>& start)
{
    // Counted before the start, so that a line logged during the call itself also ends the wait.
    const size_t before = m_window.logLines.size();
    m_runLogStart = before;
    start(*m_manager);
    return RunEventLoopUntil([&] { return m_window.logLines.size() > before; },
                             std::chrono::seconds(30));
}

std::vector<RecordingWindow::LogLine> EngineTest::CompletionLines() const
{
    const size_t start = std::min(m_runLogStart, m_window.logLines.size());
    return {m_window.logLines.begin() + static_cast<std::ptrdiff_t>(start),
            m_window.logLines.end()};
}

RecordingWindow::LogLine EngineTest::LastLog() const
{
    const std::vector<RecordingWindow::LogLine> lines = CompletionLines();
    if (lines.empty())
        return {"<no log line>", LevelNormal};
    // Starts at the last line's level; an error in any line then overrides it, so a success logged
    // after a failure cannot hide it.
    RecordingWindow::LogLine joined{"", lines.back().level};
    for (const RecordingWindow::LogLine& line : lines) {
        joined.text += line.text;
        if (line.level == LevelError)
            joined.level = LevelError;
    }
    return joined;
}

std::string EngineTest::StatusField(int field) const
{
    for (auto it = m_window.statusChanges.rbegin(); it != m_window.statusChanges.rend(); ++it)
        if (it->field == field)
            return it->text;
    return {};
}

std::vector<HidReport> EngineTest::CommandReports(uint8_t command) const
{
    std::vector<HidReport> found;
    // The length test must come first, since byte 4 is read below.
    for (const HidReport& report : m_bench.box->WrittenReports())
        if (report.size() > 4 && (report[1] == 1 || report[1] == 2) && report[3] == 0x0C &&
            report[4] == command)
            found.push_back(report);
    return found;
}

std::vector<ShapeData> FlashRows(uint32_t address, size_t rows, uint8_t first)
{
    std::vector<ShapeData> lines;
    for (size_t row = 0; row < rows; ++row) {
        ShapeData line;
        line.address = FormatAddressText(address + static_cast<uint32_t>(row * 16));
        for (size_t i = 0; i < 16; ++i)
            line.bytes.push_back(ByteText::FromByte(static_cast<uint8_t>(first + row * 16 + i)));
        lines.push_back(line);
    }
    return lines;
}

std::string HexImage(size_t size)
{
    std::string text;
    char line[80];
    for (size_t offset = 0; offset < size; offset += 16) {
        const size_t length = std::min<size_t>(16, size - offset);
        uint32_t sum = static_cast<uint32_t>(length + (offset >> 8) + (offset & 0xFF));
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(length),
                      static_cast<unsigned>(offset));
        text += line;
        for (size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<uint8_t>(offset + i + 1);
            sum += byte;
            std::snprintf(line, sizeof line, "%02X", byte);
            text += line;
        }
        // The checksum brings the record's byte sum to 0 modulo 256. HexImage(1) sums 1 for the
        // length and 1 for the data, so it ends in FE. The outer mask turns 0x100 into 00 when the
        // low byte of the sum is already 0.
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}
