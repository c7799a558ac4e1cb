// What the window warns of at once rather than at Program: a target that is
// another chip than the job's device, and an image that does not fit the
// device's Flash or EEPROM area. Through the Settings page, the Connect tool,
// the Flash page's "..." button and the EEPROM popup, against the virtual
// box (a QZ8N16). With VELK_GUI_PICTURES set, the log is pictured.

#include "CommandDriver.h"
#include "DialogDriver.h"
#include "ProgramManager.h"
#include "ScratchFolder.h"
#include "WindowSnapshot.h"
#include "rows/IntelHexWriter.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/stc/stc.h>

#include <string>

namespace {

// The log's style of the warning level.
constexpr int kWarningStyle = 3;

class EarlyWarningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_savedJob = m_frame->Manager().Config();
        m_savedChooser = m_frame->GetFileChooserFunction();
        m_savedPopup = m_frame->GetPopupMenuFunction();
    }
    void TearDown() override
    {
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->SetFileChooserFunction(m_savedChooser);
            frame->SetPopupMenuFunction(m_savedPopup);
            frame->Manager().Config() = m_savedJob;
            frame->Manager().SelectDevice(wxString::FromUTF8(m_savedJob.MemoryDeviceName));
            // The pages show the job again, not the device a case chose.
            frame->ShowSettings(m_savedJob);
            frame->ShowDeviceInfo();
            frame->ShowOptionSummary();
        }
    }

    // The job's device as a choice on the Settings page makes it.
    void ChooseDevice(const wxString& name)
    {
        auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindString(name, true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        ChooseInCombo(*m_frame, "m_comboBoxDevice", index);
    }

    // The lines the log gained after `from` that are drawn in the warning
    // style, each without its time stamp.
    std::vector<wxString> WarningsSince(size_t from)
    {
        auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
        std::vector<wxString> warnings;
        const int first = log->LineFromPosition(static_cast<int>(from));
        for (int line = first; line < log->GetLineCount(); ++line) {
            const int end = log->GetLineEndPosition(line);
            if (end == log->PositionFromLine(line) || log->GetStyleAt(end - 1) != kWarningStyle)
                continue;
            const wxString text = log->GetLine(line).Trim();
            warnings.push_back(text.AfterFirst(']').Trim(false));
        }
        return warnings;
    }

    MainFrame* m_frame = nullptr;
    ProgramConfigRecord m_savedJob;
    FileChooserFunction m_savedChooser;
    PopupMenuFunction m_savedPopup;
};

TEST_F(EarlyWarningsTest, ConnectWarnsWhenTheTargetIsNotTheJobsDevice)
{
    struct Case {
        const char* device;
        std::vector<wxString> warnings;
    };
    const Case cases[] = {
        {"QZ8N16", {}},
        {"MR3210",
         {"The job is for MR3210 but the target is QZ8N16: choose the target's device or connect "
          "the right chip."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ChooseDevice(c.device);
        const size_t from = LogText().size();
        PressTool("connect_plc");
        ASSERT_TRUE(WaitForLog("Successful to connect target.", from)) << LogText().Mid(from);
        EXPECT_EQ(WarningsSince(from), c.warnings) << LogText().Mid(from);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Connected.");
    }
    PressTool("goto_home");
    SaveWindowPicture(*m_frame, "log-connect-mismatch");
}

TEST_F(EarlyWarningsTest, LoadingAnImageOutsideTheDevicesAreaWarnsAtOnce)
{
    // QZ8N16: Flash 0x08000000 to 0x08007FFF, EEPROM 0x08100000 to 0x081007FF.
    struct Case {
        const char* what;
        bool flash;
        uint32_t address;
        size_t size;
        std::vector<wxString> warnings;
    };
    const Case cases[] = {
        {"a Flash image that fits", true, 0x08000000, 64, {}},
        {"a Flash image running past the end",
         true,
         0x08007FC0,
         128,
         {"The image has data at 0x08008000, outside the Flash window 0x08000000 to 0x08007FFF; "
          "Program will refuse it."}},
        {"an EEPROM image at the Flash's address",
         false,
         0x08000000,
         32,
         {"The image has data at 0x08000000, outside the EEPROM window 0x08100000 to "
          "0x081007FF; Program will refuse it."}},
    };
    ChooseDevice("QZ8N16");
    ScratchFolder folder;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySegment segment{c.address, std::vector<uint8_t>(c.size, 0x5A)};
        const wxString path =
            folder.Write(wxString::Format("image%d.hex", ++number), IntelHexText({segment}));
        m_frame->SetFileChooserFunction([&](const FileChoice&) { return path; });
        const size_t from = LogText().size();
        if (c.flash) {
            ClickButton(*m_frame, "m_buttonFlashFile");
        } else {
            // Load EEPROM Data: the question's browse button, then OK.
            ModalScript script([](wxDialog& dialog) {
                ClickButton(dialog, "m_buttonBrowse");
                ClickButton(dialog, "m_buttonOK");
            });
            m_frame->SetPopupMenuFunction([](wxWindow& window, wxMenu& menu) {
                wxCommandEvent command(wxEVT_MENU, menu.FindItemByPosition(0)->GetId());
                command.SetEventObject(&menu);
                window.GetEventHandler()->ProcessEvent(command);
            });
            auto* grid = FindIn<wxGrid>(*m_frame, "m_gridEeprom");
            ASSERT_NE(grid, nullptr);
            wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, 0, 0);
            grid->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(script.shown, 1);
        }
        ASSERT_TRUE(WaitForLog("Open \"" + path + "\" success.", from)) << LogText().Mid(from);
        ASSERT_TRUE(RunEventLoopUntil([&] { return WarningsSince(from) == c.warnings; },
                                      std::chrono::seconds(2)))
            << LogText().Mid(from);
        const SharedRows& rows = c.flash ? m_frame->Manager().Config().ProgramFlashData
                                         : m_frame->Manager().Config().ProgramEEPROMData;
        EXPECT_EQ(rows.size(), (c.size + 15) / 16) << "loaded all the same";
    }
    PressTool("goto_home");
    SaveWindowPicture(*m_frame, "log-image-outside");
}

} // namespace
