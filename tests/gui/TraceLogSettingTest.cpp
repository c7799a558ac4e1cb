// The Settings page's "Log operations" box through the real control: on by
// default, kept in the settings file, and the window's operations go to the
// traceability log only while it is ticked.

#include "CommandDriver.h"
#include "DialogDriver.h"
#include "GuiTestEnvironment.h"
#include "ProgramManager.h"
#include "TraceLocation.h"
#include "WindowSnapshot.h"
#include "WindowTraceLog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/simplebook.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Programs the virtual box through the window and reads the trace log and the settings file back
// to see what the check box changed. The fixture gives the job one small flash row, so a run has a
// known result line to wait for. The log is shared with other tests, so records are counted
// against a number taken beforehand, and the newest is the last one. Ticking and unticking go
// through the real control, and TearDown leaves it ticked for the tests that follow.
std::string SettingsFileText()
{
    // Opened anew at each call, so the text is what has reached the disk and not what the window
    // holds in memory. A file that cannot be opened gives an empty string, and the searches then
    // fail.
    std::ifstream in(GuiTestEnvironment::s_scratch / "install" / "app" / "app.prog");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TraceLogSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_box = FindIn<wxCheckBox>(*m_frame, "m_checkBoxLogOperations");
        ASSERT_NE(m_box, nullptr);
        ProgramConfigRecord& job = m_frame->Manager().Config();
        // With flash as the one memory selected, the flash success line that Program waits for is
        // the outcome of the whole run.
        job.MemorySelectFlash = true;
        job.MemorySelectEEPROM = job.MemorySelectOptions = false;
        RowListBuilder rows;
        const uint8_t bytes[16] = {0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        // One row of 16 bytes at 0x08000000 is all the job programs.
        rows.AddRow(0x08000000, bytes, sizeof bytes);
        job.ProgramFlashData = rows.Build();
    }
    void TearDown() override
    {
        // A test may stop while the box is unticked, and the setting is kept in the file, so it is
        // ticked again here. The pointer is null if SetUp did not find the control.
        if (m_box && !m_box->IsChecked())
            ClickCheckBox(*m_frame, "m_checkBoxLogOperations");
    }

    // The window's program records in the log the window writes to.
    std::vector<TraceRecord> ProgramRecords()
    {
        // Other operations are left out and the log's order is kept, so back() is the latest
        // program run.
        std::vector<TraceRecord> programs;
        for (TraceRecord& record : WindowTraceRecords())
            if (record.operation == "program")
                programs.push_back(std::move(record));
        return programs;
    }

    // Presses the tool and returns once its success line is in the log; a line from an earlier run
    // lies before `from` and does not count.
    void Program()
    {
        const size_t from = LogText().size();
        PressTool("program_file");
        ASSERT_TRUE(RunEventLoopUntil(
            [&] { return LogText().find("Flash: Successful to program.", from) != wxString::npos; },
            20s))
            << LogText();
    }

    MainFrame* m_frame = nullptr;
    wxCheckBox* m_box = nullptr;
};

} // namespace

TEST_F(TraceLogSettingTest, TheBoxTurnsTheWindowsRecordsOffAndOnAndIsKept)
{
    EXPECT_TRUE(m_box->IsChecked()) << "logging is on by default";
    EXPECT_EQ(m_box->GetLabel(), "Log operations");
    auto* book = FindIn<wxSimplebook>(*m_frame, "m_simpleBookProg");
    ASSERT_NE(book, nullptr);
    // Page 1 holds the check box. IsShownOnScreen is true only if its parents are shown as well,
    // so the page must be turned first.
    book->SetSelection(1);
    RunEventLoopFor(100ms);
    EXPECT_TRUE(m_box->IsShownOnScreen());
    SaveWindowPicture(*m_frame, "settings-log-operations");

    const size_t before = ProgramRecords().size();
    Program();
    std::vector<TraceRecord> records = ProgramRecords();
    ASSERT_EQ(records.size(), before + 1);
    // Refers into `records`, which stays untouched to the end of the test; the later counts read
    // the log afresh.
    const TraceRecord& written = records.back();
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.message, "Flash: Successful to program.\n");
    EXPECT_EQ(written.targetId, "QZ8N16");
    EXPECT_EQ(written.station, DefaultStationName());
    EXPECT_EQ(written.boxSerial, "VB0001");
    EXPECT_GT(written.durationSeconds, 0.0);

    ClickCheckBox(*m_frame, "m_checkBoxLogOperations");
    // Unticking takes effect at once: the window has no recorder, and the file already says 0
    // before anything is programmed.
    EXPECT_EQ(m_frame->TraceRecorder(), nullptr);
    EXPECT_NE(SettingsFileText().find("LogOperations=0"), std::string::npos) << SettingsFileText();
    Program();
    // Still one more than at the start, from the run made while the box was ticked.
    EXPECT_EQ(ProgramRecords().size(), before + 1) << "recorded while off";

    ClickCheckBox(*m_frame, "m_checkBoxLogOperations");
    EXPECT_NE(SettingsFileText().find("LogOperations=1"), std::string::npos) << SettingsFileText();
    Program();
    EXPECT_EQ(ProgramRecords().size(), before + 2);
    // Back to the first page, as the window is shared with later tests.
    book->SetSelection(0);
}

TEST_F(TraceLogSettingTest, AnImageTheJobNamesInTheInstallationIsDigested)
{
    // The demo job names its image relative to the installation, and the
    // window is not started from there.
    m_frame->Manager().Config().TargetFile = "app/samples/qz8n16-blink.hex";
    const size_t from = LogText().size();
    Program();
    EXPECT_EQ(LogText().find("not recorded", from), wxString::npos) << LogText().Mid(from);
    const std::vector<TraceRecord> records = ProgramRecords();
    ASSERT_FALSE(records.empty());
    // Beside the job file, when an earlier test left one named.
    const std::vector<TraceImage>& images = records.back().images;
    // The record may list several images, so the flash one is searched by its memory name and not
    // taken by position.
    const auto flash = std::find_if(images.begin(), images.end(), [](const TraceImage& image) {
        return image.memory == "Flash";
    });
    ASSERT_NE(flash, images.end());
    EXPECT_EQ(flash->file,
              (GuiTestEnvironment::s_scratch / "install" / "app" / "samples" / "qz8n16-blink.hex")
                  .string());
    // A SHA-256 digest has 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(flash->sha256.size(), 64u);
    // SetUp does not reset this field, so the name would stay in the shared job.
    m_frame->Manager().Config().TargetFile.clear();
}
