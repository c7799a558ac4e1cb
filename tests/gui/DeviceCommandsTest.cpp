// The device commands through the real tool bar, against the virtual box.

#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "ToolIds.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

namespace {

using namespace std::chrono_literals;

// Presses a tool of the tool bar as a click does.
void PressTool(const char* toolName)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    // The event goes straight to the tool bar's handler and is processed before this returns; work
    // that a command finishes later needs WaitForLog.
    wxCommandEvent event(wxEVT_TOOL, ToolId(toolName));
    event.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
}

wxString LogText()
{
    // Without a log window the text is empty, so a wait for a message runs out instead of
    // crashing.
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

// Runs the event loop until the log holds `text` (after `from`).
bool WaitForLog(const wxString& text, size_t from)
{
    // Callers take from before pressing the tool; otherwise the same message from an earlier
    // command would end the wait at once.
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 20s);
}

class DeviceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_saved = m_frame->GetMessageBoxFunction();
        // Boxes are recorded and answered with OK, so none waits for a person. The function
        // captures this fixture, which is why TearDown puts the old one back.
        m_frame->SetMessageBoxFunction([this](const wxString& text, const wxString& title, long) {
            m_boxes.push_back(title + ": " + text);
            return wxOK;
        });
    }
    void TearDown() override
    {
        if (MainFrame* frame = MainFrame::Instance())
            frame->SetMessageBoxFunction(m_saved);
    }

    MainFrame* m_frame = nullptr;
    MainFrame::MessageBoxFunction m_saved;
    std::vector<wxString> m_boxes;
};

TEST_F(DeviceCommandsTest, NoMemoryUnitSelectedWarnsAndLogsNothing)
{
    ProgramConfigRecord& job = m_frame->Manager().Config();
    // All three areas are switched off, so each command has nothing to work on and must stop at
    // the warning.
    job.MemorySelectFlash = job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    const wxString before = LogText();
    for (const char* tool : {"blank_check", "erase_file", "program_file", "verify_file"}) {
        SCOPED_TRACE(tool);
        m_boxes.clear();
        PressTool(tool);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], "Warning: Not memory unit be selected.");
    }
    // The loop runs a little longer so that a message logged late would still be noticed in the
    // comparison.
    RunEventLoopFor(100ms);
    EXPECT_EQ(LogText(), before);
}

TEST_F(DeviceCommandsTest, ConnectProgramAndVerifyASampleImageThroughTheToolBar)
{
    // The Settings and Data pages come later: the job is prepared through the
    // engine as a loaded configuration would.
    ProgramConfigRecord& job = m_frame->Manager().Config();
    job.MemorySelectFlash = true;
    job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    RowListBuilder rows;
    // The 128 bytes count from 1 to 128: row 7 ends with 7 * 16 + 15 + 1. Each byte is therefore
    // its offset plus one, which the check of the chip at the end uses.
    for (uint32_t row = 0; row < 8; ++row) {
        uint8_t bytes[16];
        for (uint32_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>(row * 16 + i + 1);
        rows.AddRow(0x08000000 + row * 16, bytes, sizeof bytes);
    }
    job.ProgramFlashData = rows.Build();
    auto* gauge = FindControl<wxGauge>("m_gaugeProgress");
    ASSERT_NE(gauge, nullptr);

    size_t from = LogText().size();
    PressTool("connect_plc");
    ASSERT_TRUE(WaitForLog("Successful to connect target.", from)) << LogText();
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Connected.");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Device: QZ8N16");

    from = LogText().size();
    PressTool("program_file");
    // There is no wait for this text: it has to be in the log by the time the press returns,
    // whereas success is reported later.
    EXPECT_NE(LogText().find("Programming...", from), wxString::npos);
    ASSERT_TRUE(WaitForLog("Flash: Successful to program.", from)) << LogText();
    EXPECT_FALSE(gauge->IsShown()) << "the gauge goes when the operation completes";

    from = LogText().size();
    PressTool("verify_file");
    ASSERT_TRUE(WaitForLog("Flash: equal.", from)) << LogText();
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "Flash: equal.\n");
    EXPECT_TRUE(m_boxes.empty());

    // The chip is read directly, so the result does not rest on the verify command alone.
    const std::vector<uint8_t> flash =
        GuiTestEnvironment::s_bench.box->Chip().Read(ChipArea::Flash, 0x08000000, 128);
    for (size_t i = 0; i < flash.size(); ++i)
        ASSERT_EQ(flash[i], static_cast<uint8_t>(i + 1)) << "byte " << i;
}

TEST_F(DeviceCommandsTest, AFailedVerifyIsShownAsAFailureAreaByArea)
{
    // Flash matches the chip, the EEPROM does not: "EEProm: unequal." is red
    // and the status bar highlighted, while "Flash: equal." stays blue.
    ProgramConfigRecord& job = m_frame->Manager().Config();
    job.MemorySelectFlash = job.MemorySelectEEPROM = true;
    job.MemorySelectOptions = false;
    ShapeData flash;
    flash.address = FormatAddressText(0x08000000);
    ShapeData eeprom;
    eeprom.address = FormatAddressText(0x08100000);
    // The job holds 00 to 0F for Flash and sixteen bytes 5A for the EEPROM; the chip gets the same
    // Flash below but FF in its EEPROM, so just one of the two areas differs.
    for (uint8_t i = 0; i < 16; ++i) {
        flash.bytes.push_back(ByteText::FromByte(i));
        eeprom.bytes.push_back(ByteText::FromByte(0x5A));
    }
    job.ProgramFlashData = {flash};
    job.ProgramEEPROMData = {eeprom};
    GuiTestEnvironment::s_bench.box->ModifyChip([](VirtualChip& chip) {
        std::vector<uint8_t> bytes(16);
        for (uint8_t i = 0; i < 16; ++i)
            bytes[i] = i;
        chip.Load(ChipArea::Flash, 0x08000000, bytes);
        chip.Load(ChipArea::Eeprom, 0x08100000, std::vector<uint8_t>(16, 0xFF));
    });

    const size_t from = LogText().size();
    PressTool("verify_file");
    // Waiting for the EEPROM result is enough, since the Flash result is reported before it.
    ASSERT_TRUE(WaitForLog("EEProm: unequal.", from)) << LogText();
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    ASSERT_NE(log, nullptr);
    // Gives the style of the message's first character, or -1 when the message is missing, which
    // matches neither of the styles expected below.
    auto styleOf = [&](const char* text) {
        const int at = log->GetText().find(text, from);
        return at == wxNOT_FOUND ? -1 : log->GetStyleAt(at);
    };
    EXPECT_EQ(styleOf("Flash: equal."), 1) << "blue: this area passed";
    EXPECT_EQ(styleOf("EEProm: unequal."), 2) << "red: this area failed";
    // The status field keeps one line for each area, so the failure does not push out the result
    // that passed.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "Flash: equal.\nEEProm: unequal.\n");
    EXPECT_EQ(m_frame->GetStatusBar()->GetBackgroundColour(), wxColour(255, 135, 55))
        << "status field 2 highlighted";
    // The job outlives this case, so the EEPROM is switched off again for those that follow.
    job.MemorySelectEEPROM = false;
}

} // namespace
