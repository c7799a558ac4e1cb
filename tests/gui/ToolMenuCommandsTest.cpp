// Start on the tool bar and the Tool menu's Clear Target, Use External Power,
// Encrypt Chip and Firmware Update, through the real menu and dialogs against
// the virtual box.

#include "AppPaths.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "ToolIds.h"
#include "UpdateManager.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

namespace {

using namespace std::chrono_literals;

// Positions in the Tool menu (separators count).
constexpr int kClearTargetItem = 1;
constexpr int kExternalPowerItem = 3;
constexpr int kFirmwareUpdateItem = 5;
constexpr int kEncryptChipItem = 7;
// Zero-based index for GetMenu on the menu bar, so the Tool menu is the third one. The item
// positions above are zero-based as well; inserting an entry or a separator ahead of an item
// shifts its number.
constexpr int kToolMenu = 2;

wxString LogText()
{
    // Looked up by window name at each call. Without the control the text is empty, so a wait on
    // the log runs into its time limit instead of dereferencing null.
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

// `from` is the log's length taken before the action. Searching from there keeps a line that an
// earlier test or loop pass left behind from satisfying the wait. False means 20 seconds went by
// without the text.
bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 20s);
}

// ProcessEvent runs the handler before it returns, so what the handler itself logs or shows can be
// checked at once. Work handed to the program thread still needs a wait.
void PressTool(const char* toolName)
{
    MainFrame* frame = MainFrame::Instance();
    wxCommandEvent event(wxEVT_TOOL, ToolId(toolName));
    event.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
}

// Chooses the Tool menu's item at `position`; a check item flips first, as
// the menu does.
void ChooseToolItem(int position)
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(kToolMenu)->FindItemByPosition(position);
    ASSERT_NE(item, nullptr);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    if (item->IsCheckable()) {
        // The event is sent by hand, so nothing else toggles the item. The flip has to come before
        // SetInt, because the event carries the new state: an unticked item arrives as 1.
        item->Check(!item->IsChecked());
        event.SetInt(item->IsChecked() ? 1 : 0);
    }
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

// The progress pulse serves as the sign of a running operation. The event loop keeps turning while
// this waits, and the result is false if the pulse still runs after 20 seconds.
bool WaitUntilIdle(MainFrame& frame)
{
    return RunEventLoopUntil([&] { return !frame.Manager().IsPulseRunning(); }, 20s);
}

// Runs each test on the shared window and the shared virtual box. The job and the message box
// function are put aside in SetUp and handed back in TearDown, so a test may change both freely.
class ToolMenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_job = m_frame->Manager().Config();
        m_savedBox = m_frame->GetMessageBoxFunction();
        // Boxes are recorded as "title: text" and answered with OK, so none blocks the test. The
        // lambda holds `this`, which is why TearDown must replace it before the fixture is
        // destroyed.
        m_frame->SetMessageBoxFunction([this](const wxString& text, const wxString& title, long) {
            m_boxes.push_back(title + ": " + text);
            return wxOK;
        });
    }
    void TearDown() override
    {
        VirtualProgrammerBox& box = *GuiTestEnvironment::s_bench.box;
        // A test may have unplugged the box; the tests after it need it connected.
        box.Plug();
        // The window is looked up again because TearDown also runs when SetUp stopped at its null
        // check.
        if (MainFrame* frame = MainFrame::Instance()) {
            // Waiting comes first: an operation still running would otherwise have its job
            // exchanged under it, or show its message through the real box.
            WaitUntilIdle(*frame);
            frame->SetMessageBoxFunction(m_savedBox);
            frame->Manager().Config() = m_job;
        }
    }
    VirtualProgrammerBox& Box() { return *GuiTestEnvironment::s_bench.box; }

    MainFrame* m_frame = nullptr;
    ProgramConfigRecord m_job;
    MainFrame::MessageBoxFunction m_savedBox;
    std::vector<wxString> m_boxes;
};

TEST_F(ToolMenuCommandsTest, StartWithNoDeviceWarnsAndSendsNothing)
{
    // The empty device name is the one condition that separates this test from the next one, which
    // fills it in and expects a download.
    m_frame->Manager().Config().MemoryDeviceName.clear();
    const wxString before = LogText();
    const size_t arrivals = Box().Job().arrivals.size();
    PressTool("go_start");
    // That nothing happens can't be waited for, so the event loop gets 200 ms in which a late log
    // line or message to the box would turn up.
    RunEventLoopFor(200ms);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Warning: Not device config be selected.");
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Box().Job().arrivals.size(), arrivals);
}

TEST_F(ToolMenuCommandsTest, StartWithADeviceDownloadsTheJobWhateverTheMemorySelection)
{
    ProgramConfigRecord& job = m_frame->Manager().Config();
    job.MemoryDeviceName = "QZ8N16";
    // With no memory selected, Start must still download the job. The selection is switched off
    // here so that the success below can't depend on it.
    job.MemorySelectFlash = job.MemorySelectEEPROM = job.MemorySelectOptions = false;
    const size_t arrivals = Box().Job().arrivals.size();
    const size_t from = LogText().size();
    PressTool("go_start");
    // Searched without a wait: the line has to be in the log by the time the tool's handler
    // returns, while the success line may come later from the program thread.
    const size_t started = LogText().find("Start Programming...", from);
    EXPECT_NE(started, wxString::npos);
    ASSERT_TRUE(WaitForLog("Successful to download datas.", from)) << LogText().Mid(from);
    // Both positions count from the start of the log, so the smaller one was written first.
    EXPECT_LT(started, LogText().find("Successful to download datas.", from));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_GT(Box().Job().arrivals.size(), arrivals);
    EXPECT_TRUE(Box().Job().information.has_value());
}

TEST_F(ToolMenuCommandsTest, ClearTargetResetsTheTarget)
{
    // The counter runs on across tests, so the check is for exactly one more reset than before and
    // not for a fixed number.
    const uint64_t resets = Box().TargetResets();
    const size_t from = LogText().size();
    ChooseToolItem(kClearTargetItem);
    ASSERT_TRUE(WaitForLog("Clear target: Successful to clear target.", from));
    EXPECT_EQ(Box().TargetResets(), resets + 1);
}

TEST_F(ToolMenuCommandsTest, UseExternalPowerGoesIntoTheJobAndTheNextExchange)
{
    ProgramConfigRecord& job = m_frame->Manager().Config();
    // ChooseToolItem inverts the state the menu item has, so the two passes tick it and then
    // untick it. Starting from false, the first pass has to change the field for its check to
    // pass.
    job.UserExternalPower = false;
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected ? "ticked" : "unticked");
        const wxString before = LogText();
        ChooseToolItem(kExternalPowerItem);
        EXPECT_EQ(job.UserExternalPower, expected);
        EXPECT_EQ(LogText(), before) << "no line of its own";
        const size_t from = LogText().size();
        // Choosing the item changes the job alone. It takes an exchange to carry the setting to
        // the box, and connecting is the one used here.
        PressTool("connect_plc");
        ASSERT_TRUE(WaitForLog("Successful to connect target.", from)) << LogText().Mid(from);
        // The optional must hold a value before it is dereferenced below; it is empty if the box
        // was not told about the power.
        ASSERT_TRUE(Box().ExternalPower().has_value());
        EXPECT_EQ(*Box().ExternalPower(), expected) << "the box is told how the target is powered";
    }
}

TEST_F(ToolMenuCommandsTest, EncryptChipAsksWithTheConfirmDialogAndProtectsOnlyOnOk)
{
    const ChipArea options = ChipArea::Options;
    const uint32_t protection = Box().Chip().Layout().protectionAddress;
    // The two bytes at the protection address are kept as they were, because the OK pass
    // overwrites them and the end of the test loads them back.
    const std::vector<uint8_t> unprotected = Box().Chip().Read(options, protection, 2);
    ASSERT_FALSE(Box().Chip().IsProtected());
    // Cancel has to come first: it expects an unprotected chip afterwards, which could no longer
    // be seen once OK has protected it.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer == wxID_OK ? "Ok" : "Cancel");
        std::vector<wxString> seen;
        // The script answers the dialog while the command is in progress. An ASSERT in here leaves
        // just the lambda, not the test.
        ModalScript script([&](wxDialog& dialog) {
            seen.push_back(dialog.GetTitle());
            auto* prompt = FindIn<wxStaticText>(dialog, "m_staticTextMessage");
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->GetLabel(), "Encrypt chip now") << "the language file's text 605";
            // The dialog does have an input field and a browse button, found by name here; for a
            // plain question they must be hidden.
            EXPECT_FALSE(FindIn<wxWindow>(dialog, "m_textCtrlInput")->IsShown());
            EXPECT_FALSE(FindIn<wxWindow>(dialog, "m_buttonBrowse")->IsShown());
            ClickButton(dialog, answer == wxID_OK ? "m_buttonOK" : "m_buttonCancel");
        });
        const size_t from = LogText().size();
        ChooseToolItem(kEncryptChipItem);
        // The dialog need not be open when the menu handler returns, so its title is awaited. The
        // idle wait that follows lets the protection finish before the chip is read.
        ASSERT_TRUE(RunEventLoopUntil([&] { return !seen.empty(); }, 20s));
        ASSERT_TRUE(WaitUntilIdle(*m_frame));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "Encrypt");
        // One comparison covers both passes: false is expected after Cancel and true after OK.
        EXPECT_EQ(Box().Chip().IsProtected(), answer == wxID_OK);
        if (answer == wxID_OK)
            EXPECT_TRUE(WaitForLog("Chip encrypted.", from)) << LogText().Mid(from);
        else
            EXPECT_EQ(LogText().find("encrypted", from), wxString::npos) << LogText().Mid(from);
    }
    // Undoes the protection directly in the chip, as later tests share it and this one requires an
    // unprotected chip at its start.
    Box().ModifyChip([&](VirtualChip& chip) { chip.Load(options, protection, unprotected); });
}

// The firmware folder of the scratch installation.
wxString FirmwareFolder()
{
    // The result ends in a slash, so callers append a bare file name.
    return GetAppDir() + "app/firmware/";
}

// Adds what the firmware tests change: the version the box reports and the image files placed in
// the installation.
class FirmwareUpdateCommandTest : public ToolMenuCommandsTest {
protected:
    void SetUp() override
    {
        // The base goes first, since it sets the m_frame used two lines below.
        ToolMenuCommandsTest::SetUp();
        m_version = Box().Version();
        m_firmwareText = m_frame->GetFirmwareVersion();
    }
    void TearDown() override
    {
        // An image left behind would be found by a later test that asks for the same model.
        for (const wxString& name : m_made)
            wxRemoveFile(FirmwareFolder() + name);
        Box().SetVersion(m_version);
        ToolMenuCommandsTest::TearDown();
    }
    void MakeFile(const wxString& name)
    {
        wxFFile file(FirmwareFolder() + name, "w");
        ASSERT_TRUE(file.IsOpened());
        // A lone Intel HEX end record, which carries no data. The tests using these files cancel
        // before anything is sent, so their names matter and their content does not.
        file.Write(":00000001FF\n");
        // Noted after the file could be opened, so TearDown removes the files this helper made and
        // no others.
        m_made.push_back(name);
    }

    std::array<uint8_t, 8> m_version{};
    wxString m_firmwareText;
    std::vector<wxString> m_made;
};

TEST_F(FirmwareUpdateCommandTest, AFailedVersionQueryIsLoggedAsAnErrorAndShownInTheStatusBar)
{
    // Makes the version query fail. TearDown plugs the box in again.
    Box().Unplug();
    const size_t from = LogText().size();
    ChooseToolItem(kFirmwareUpdateItem);
    // The heading is logged by the handler itself and needs no wait; the error comes once the
    // query has failed.
    EXPECT_NE(LogText().find("Firmware Update...", from), wxString::npos);
    ASSERT_TRUE(WaitForLog("Read PLC version error.", from)) << LogText().Mid(from);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "Read PLC version error.");
    EXPECT_EQ(m_frame->GetStatusBar()->GetBackgroundColour(), wxColour(255, 135, 55));
}

TEST_F(FirmwareUpdateCommandTest, NoImageForTheModelIsLoggedAndNothingIsAsked)
{
    struct Case {
        const char* what;
        std::array<uint8_t, 8> version;
    };
    const Case cases[] = {
        {"no image names the model", {3, 0, 0, 1, 9, 9, 9, 9}},
        // The installation's 2.0.0.1-1.0.0.4.hex holds the text 1.0.0.4 in
        // its version, not in its model part.
        {"the model text only in another model's version", {3, 0, 0, 1, 4, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box().SetVersion(c.version);
        // An optional, so the comparison below also covers a box that has received no firmware:
        // empty must stay empty.
        const std::optional<std::vector<uint8_t>> firmware = Box().Firmware();
        int asked = 0;
        // No dialog is expected. Should one open, it is counted and cancelled, and the test fails
        // on the count instead of hanging.
        ModalScript script([&](wxDialog& dialog) {
            ++asked;
            ClickButton(dialog, "m_buttonCancel");
        });
        const size_t from = LogText().size();
        ChooseToolItem(kFirmwareUpdateItem);
        ASSERT_TRUE(WaitForLog("Firmware Failed: Update file not found.", from))
            << LogText().Mid(from);
        // The manager is one shared instance, so a path from an earlier search must not survive a
        // search that finds nothing.
        EXPECT_TRUE(UpdateManager::GetInstance().GetFirmwarePath().empty());
        EXPECT_EQ(m_frame->GetFirmwareVersion(), m_firmwareText) << "the text is kept";
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(Box().Firmware(), firmware);
    }
}

TEST_F(FirmwareUpdateCommandTest, TheNewestImageForTheModelIsOfferedAndCancelSendsNothing)
{
    struct Case {
        std::array<uint8_t, 8> version; // firmware 1.0.0.3 on model 7.0.0.x
        const char* newer;
        const char* older;
    };
    const Case cases[] = {
        {{3, 0, 0, 1, 1, 0, 0, 7}, "7.0.0.1-1.10.0.0.bin", "7.0.0.1-1.9.0.0.bin"},
        {{3, 0, 0, 1, 2, 0, 0, 7}, "7.0.0.2-2.0.0.0.bin", "7.0.0.2-1.5.0.0.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newer);
        MakeFile(c.older);
        MakeFile(c.newer);
        Box().SetVersion(c.version);
        const std::optional<std::vector<uint8_t>> firmware = Box().Firmware();
        std::vector<wxString> prompts;
        ModalScript script([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Update For Firmware");
            EXPECT_FALSE(FindIn<wxWindow>(dialog, "m_textCtrlInput")->IsShown());
            prompts.push_back(FindIn<wxStaticText>(dialog, "m_staticTextMessage")->GetLabel());
            ClickButton(dialog, "m_buttonCancel");
        });
        ChooseToolItem(kFirmwareUpdateItem);
        EXPECT_TRUE(prompts.empty()) << "the box answers on the program thread";
        ASSERT_TRUE(RunEventLoopUntil([&] { return !prompts.empty(); }, 20s));
        const wxString version = wxString(c.newer).AfterFirst('-').BeforeLast('.');
        EXPECT_EQ(prompts[0], "Do you want to update?\nLocal firmware version: " + version +
                                  "\nCurrent firmware version: 1.0.0.3");
        EXPECT_EQ(UpdateManager::GetInstance().GetFirmwarePath(), FirmwareFolder() + c.newer);
        EXPECT_EQ(m_frame->GetFirmwareVersion(), version);
        ASSERT_TRUE(WaitUntilIdle(*m_frame));
        // Idle alone might come before a late message, so the loop runs a little longer before the
        // box is checked for unchanged firmware and version.
        RunEventLoopFor(200ms);
        EXPECT_EQ(Box().Firmware(), firmware) << "Cancel sends nothing";
        EXPECT_EQ(Box().Version(), c.version);
        EXPECT_EQ(prompts.size(), 1u);
    }
}

TEST_F(FirmwareUpdateCommandTest, OkSendsTheShippedImageAndTheBoxRunsIt)
{
    // The box as shipped: model 2.0.0.1, firmware 1.0.0.3; the installation
    // carries 1.0.0.2 and 1.0.0.4 for it.
    Box().SetVersion({3, 0, 0, 1, 1, 0, 0, 2});
    int asked = 0;
    ModalScript script([&](wxDialog& dialog) {
        ++asked;
        ClickButton(dialog, "m_buttonOK");
    });
    // An update check's leftovers go once the firmware is on its way.
    const wxString staging = UpdateManager::GetInstance().GetStagingFolder();
    ASSERT_TRUE(wxFileName::Mkdir(staging, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The temporary closes at the end of the statement, leaving an empty file in the folder.
    // Removing the staging folder thus has to cope with content.
    ASSERT_TRUE(wxFFile(staging + "/leftover.txt", "w").IsOpened());
    const size_t from = LogText().size();
    ChooseToolItem(kFirmwareUpdateItem);
    ASSERT_TRUE(RunEventLoopUntil([&] { return asked == 1; }, 20s)) << LogText().Mid(from);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Box().Version()[0] == 4; }, 30s))
        << LogText().Mid(from);
    ASSERT_TRUE(WaitUntilIdle(*m_frame));
    EXPECT_EQ(m_frame->GetFirmwareVersion(), "1.0.0.4");
    EXPECT_TRUE(Box().Firmware().has_value()) << "the box reports the next version";
    ASSERT_TRUE(WaitForLog("Firmware updated to version 1.0.0.4.", from)) << LogText().Mid(from);
    // Searched after the success line has arrived, so a failure logged along the way would be
    // found too.
    EXPECT_EQ(LogText().find("Failed", from), wxString::npos) << LogText().Mid(from);
    EXPECT_FALSE(wxDirExists(UpdateManager::GetInstance().GetStagingFolder()));
}

} // namespace
