// The whole job as a person runs it, through the real window against the
// virtual box: a device and its memories on the Settings page, a Flash and an
// EEPROM image on the Data page, connect, erase, program, verify, read back,
// compare with the file, one byte written and read with the operate dialog,
// protection, the download of the job into the box and the box's firmware
// update. With VELK_SCREENSHOT_DIR set, each main step leaves a picture of
// the screen there.

#include "BoxPackage.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "ScratchFolder.h"
#include "ToolIds.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

// Drives one long job through the real main window while a virtual box stands in for the hardware.
// The helpers send tool, menu and button events as a user's clicks would. Results are then checked
// in three places: the log text, the grids, and the virtual chip or box itself. The log only grows
// in meaning by position, so a step notes its length before acting and looks at what was added
// after. The steps of the test lean on each other: the chip programmed early on is the one read,
// altered, protected and finally packed into the box, so their order matters.
constexpr uint32_t kFlashStart = 0x08000000;
constexpr size_t kFlashSize = 32 * 1024;
// The EEPROM lies in another 64 KB block than the Flash (high half 0x0810 against 0x0800), so each
// image needs its own extended address record.
constexpr uint32_t kEepromStart = 0x08100000;
constexpr size_t kEepromSize = 256;
constexpr int kViewMenu = 1;
constexpr int kToolMenu = 2;
// Positions inside the Tool menu count from zero and include separators, so adding or moving an
// entry above these shifts them.
constexpr int kEncryptChipItem = 7;
constexpr int kFirmwareUpdateItem = 5;

// Gives empty text when the log control is missing, so a search in it finds nothing instead of
// crashing.
wxString LogText()
{
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

// Take from as the log's length before the action. The same words may already stand in the log
// from an earlier step, and a search from zero would succeed at once.
bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 30s);
}

// ProcessEvent runs the handlers before it returns, so whatever the tool starts directly has been
// started when this function ends. RunTool depends on that: its wait for idle would otherwise
// succeed before the work began.
void PressTool(const char* name)
{
    MainFrame* frame = MainFrame::Instance();
    wxCommandEvent event(wxEVT_TOOL, ToolId(name));
    event.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
}

// The ASSERT leaves this helper alone, not the calling test. A wrong position therefore shows up
// as a failure here and again at the caller's check of the dialog it expected.
void ChooseMenuItem(int menu, int position)
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(menu)->FindItemByPosition(position);
    ASSERT_NE(item, nullptr);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

// A picture of the screen for a person to look at, when one is asked for.
void Screenshot(const char* step)
{
    const char* folder = std::getenv("VELK_SCREENSHOT_DIR");
    if (!folder)
        return;
    // Gives pending paint events time to run, so the picture shows the finished step and not the
    // window before it.
    RunEventLoopFor(150ms);
    const std::string command =
        std::string("import -window root '") + folder + "/" + step + ".png' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Intel HEX of `bytes` from `start`, 16 bytes a line, with the extended
// linear address record the high half of the address needs.
std::string HexImage(uint32_t start, const std::vector<uint8_t>& bytes)
{
    // One address record is written for the whole image, so the image must not cross a 64 KB
    // boundary. The Flash image ends at low address 0x7FFF and fits.
    char line[80];
    const unsigned high = start >> 16;
    // The checksum is the two's complement of the sum of the record's bytes. The fixed bytes 02,
    // 00, 00 and 04 give the 6. For high 0x0800 the sum is 6 + 8 + 0 = 0x0E, and 0x100 - 0x0E
    // gives F2, so the line reads :020000040800F2.
    std::snprintf(line, sizeof line, ":02000004%04X%02X\n", high,
                  (0x100 - ((6 + (high >> 8) + (high & 0xFF)) & 0xFF)) & 0xFF);
    std::string text = line;
    for (size_t offset = 0; offset < bytes.size(); offset += 16) {
        // The last line is shorter when the size is no multiple of 16, and its length byte says
        // so.
        const size_t length = std::min<size_t>(16, bytes.size() - offset);
        const unsigned low = (start + offset) & 0xFFFF;
        unsigned sum = static_cast<unsigned>(length) + (low >> 8) + (low & 0xFF);
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(length), low);
        text += line;
        for (size_t i = 0; i < length; ++i) {
            sum += bytes[offset + i];
            std::snprintf(line, sizeof line, "%02X", bytes[offset + i]);
            text += line;
        }
        // The outer mask matters when the sum's low byte is zero: 0x100 - 0 would otherwise print
        // as three digits.
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}

// Adding i >> 8 makes neighbouring blocks of 256 bytes differ. Without it the pattern would repeat
// every 256 bytes and a block stored in the wrong place could pass unseen. With multiplier 7 and
// offset 3, byte 0 is 3 and byte 256 is 4.
std::vector<uint8_t> Pattern(size_t size, unsigned multiplier, unsigned offset)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * multiplier + offset + (i >> 8)) & 0xFF);
    return bytes;
}

// The bytes of a package's segments, which must follow each other from `start`.
std::vector<uint8_t> Joined(const std::vector<uint8_t>& package, uint32_t start)
{
    std::vector<uint8_t> bytes;
    for (const BoxPackage::Segment& segment : BoxPackage::Segments(package)) {
        // The expected address grows with the bytes gathered so far, so a gap, an overlap or a
        // wrong order between segments fails here even if the joined bytes happen to match.
        EXPECT_EQ(segment.address, start + bytes.size());
        bytes.insert(bytes.end(), segment.bytes.begin(), segment.bytes.end());
    }
    return bytes;
}

// A click toggles the box, so it is clicked just when its state differs from the one wanted. The
// result does not depend on what an earlier test left set.
void SetCheckBox(MainFrame& frame, const char* name, bool value)
{
    auto* box = FindIn<wxCheckBox>(frame, name);
    ASSERT_NE(box, nullptr) << name;
    if (box->GetValue() != value)
        ClickCheckBox(frame, name);
}

// "r" for every red cell of the grid, nothing else.
size_t RedCells(wxGrid& grid)
{
    // The result is a count, and only pure red matches. An empty grid gives 0, so callers check
    // the number of rows as well.
    size_t red = 0;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            if (grid.GetCellTextColour(row, col) == wxColour(255, 0, 0))
                ++red;
    return red;
}

// Borrows the window and the box that all GUI tests share. What the test changes in the
// configuration, the file chooser and the chip's protection is put back in TearDown.
class WholeJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        // A copy by value, taken before the test changes any setting, so that TearDown can write
        // it back.
        m_job = m_frame->Manager().Config();
        m_savedChooser = m_frame->GetFileChooserFunction();
        // Answers file requests with m_chosen at once, without a dialog. A step must set m_chosen
        // before it presses the button that asks for a file.
        m_frame->SetFileChooserFunction([this](const FileChoice& choice) {
            m_choices.push_back(choice.title);
            return m_chosen;
        });
        m_frame->Raise();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp or a test left early by an ASSERT, so the window
        // may be missing and work may still be under way.
        VirtualProgrammerBox& box = *GuiTestEnvironment::s_bench.box;
        if (MainFrame* frame = MainFrame::Instance()) {
            // The wait comes first, so that the configuration is not replaced under a running
            // operation.
            RunEventLoopUntil([&] { return !frame->Manager().IsPulseRunning(); }, 30s);
            // The test's chooser refers to this fixture and must be gone before the fixture is
            // destroyed.
            frame->SetFileChooserFunction(m_savedChooser);
            frame->Manager().Config() = m_job;
        }
        // The chip as it was: unprotected.
        box.ModifyChip([](VirtualChip& chip) {
            // The test ends with a protected chip. Left that way, the shared chip would refuse
            // Flash reads to whichever test comes next.
            chip.Load(ChipArea::Options, chip.Layout().protectionAddress, {0xFF, 0xFF});
        });
    }
    // False means that the engine was still busy after 30 seconds.
    bool Idle()
    {
        return RunEventLoopUntil([&] { return !m_frame->Manager().IsPulseRunning(); }, 30s);
    }
    void ShowDataTab(int tab)
    {
        PressTool("goto_data");
        FindControl<wxNotebook>("m_notebookData")->SetSelection(static_cast<size_t>(tab));
    }
    // Runs a tool and waits for the engine to finish; answers the log it wrote.
    wxString RunTool(const char* tool)
    {
        const size_t from = LogText().size();
        PressTool(tool);
        EXPECT_TRUE(Idle()) << tool;
        // Lets events still waiting when the engine stops be handled, so their log lines are part
        // of the answer.
        RunEventLoopFor(50ms);
        return LogText().Mid(from);
    }
    VirtualProgrammerBox& Box() { return *GuiTestEnvironment::s_bench.box; }

    MainFrame* m_frame = nullptr;
    ProgramConfigRecord m_job;
    FileChooserFunction m_savedChooser;
    wxString m_chosen;
    std::vector<wxString> m_choices;
    ScratchFolder m_scratch;
};

TEST_F(WholeJobTest, AJobFromSettingsToTheBoxAndItsFirmware)
{
    // The two images use different multipliers and offsets, so data that ended up in the wrong
    // memory would not match. Flash byte 16 is 16 * 7 + 3 = 0x73, and EEPROM byte 1 is 13 + 0x40 =
    // 0x4D.
    const std::vector<uint8_t> flash = Pattern(kFlashSize, 7, 3);
    const std::vector<uint8_t> eeprom = Pattern(kEepromSize, 13, 0x40);
    const wxString flashPath = m_scratch.Write("whole-flash.hex", HexImage(kFlashStart, flash));
    const wxString eepromPath = m_scratch.Write("eeprom.hex", HexImage(kEepromStart, eeprom));

    // Settings: the sample device, its three memories, the whole chip erased.
    PressTool("goto_settings");
    auto* devices = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
    ASSERT_NE(devices, nullptr);
    const int device = devices->FindString("QZ8N16", true);
    ASSERT_NE(device, wxNOT_FOUND);
    ChooseInCombo(*m_frame, "m_comboBoxDevice", device);
    for (const char* memory : {"m_checkBoxFlash", "m_checkBoxEeprom", "m_checkBoxOptions"})
        SetCheckBox(*m_frame, memory, true);
    ChooseInCombo(*m_frame, "m_comboBoxEraseType", 1);
    const ProgramConfigRecord& job = m_frame->Manager().Config();
    // Fatal checks: if the clicks did not reach the configuration, the steps below would work on
    // another job.
    ASSERT_EQ(job.MemoryDeviceName, "QZ8N16");
    ASSERT_TRUE(job.MemorySelectFlash && job.MemorySelectEEPROM && job.MemorySelectOptions);
    Screenshot("1-settings");

    // Data page: the Flash image through "...", the EEPROM image through the
    // EEPROM table's popup.
    ShowDataTab(0);
    m_chosen = flashPath;
    size_t from = LogText().size();
    ClickButton(*m_frame, "m_buttonFlashFile");
    ASSERT_TRUE(WaitForLog("Flash CRCCheck: 0x", from)) << LogText().Mid(from);
    auto* flashGrid = FindControl<wxGrid>("m_gridFlash");
    // 32768 bytes at 16 a row make 2048 rows, and row 1, column 0 is byte 16 of the image.
    ASSERT_EQ(flashGrid->GetNumberRows(), static_cast<int>(kFlashSize / 16));
    EXPECT_EQ(flashGrid->GetCellValue(1, 0), wxString::Format("%02X", flash[16]));
    Screenshot("2-flash-image");

    ShowDataTab(1);
    auto* eepromGrid = FindControl<wxGrid>("m_gridEeprom");
    const PopupMenuFunction savedPopup = m_frame->GetPopupMenuFunction();
    // The replacement picks the first entry straight away, because a real popup menu would wait
    // for a person.
    m_frame->SetPopupMenuFunction([](wxWindow& window, wxMenu& menu) {
        wxCommandEvent command(wxEVT_MENU, menu.FindItemByPosition(0)->GetId()); // Load
        command.SetEventObject(&menu);
        window.GetEventHandler()->ProcessEvent(command);
    });
    {
        // The script must exist before the right click, since the modal dialog opens inside that
        // event and has to be answered there.
        ModalScript script([&](wxDialog& dialog) {
            TypeInto(dialog, "m_textCtrlInput", eepromPath);
            ClickButton(dialog, "m_buttonOK");
        });
        from = LogText().size();
        wxGridEvent rightClick(eepromGrid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, eepromGrid, 0, 0);
        eepromGrid->GetEventHandler()->ProcessEvent(rightClick);
        EXPECT_EQ(script.shown, 1);
    }
    // Put back before the next ASSERT, which could end the test with the replacement still in
    // place.
    m_frame->SetPopupMenuFunction(savedPopup);
    ASSERT_TRUE(WaitForLog("EEPROM CRCCheck: 0x", from)) << LogText().Mid(from);
    EXPECT_EQ(eepromGrid->GetCellValue(0, 1), wxString::Format("%02X", eeprom[1]));
    EXPECT_EQ(eepromGrid->GetRowLabelValue(1), "0x08100010");
    Screenshot("3-eeprom-image");

    // Connect, erase, program, verify.
    EXPECT_NE(RunTool("connect_plc").find("Successful to connect target."), wxString::npos);
    wxString logged = RunTool("erase_file");
    EXPECT_EQ(logged.find("Fail"), wxString::npos) << logged;
    // Seen on the chip itself. A blank Flash here also shows that the match after programming
    // comes from the programming step.
    EXPECT_TRUE(Box().Chip().IsBlank(ChipArea::Flash));
    logged = RunTool("program_file");
    EXPECT_NE(logged.find("Flash: Successful to program."), wxString::npos) << logged;
    EXPECT_EQ(logged.find("Fail"), wxString::npos) << logged;
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, kFlashStart, kFlashSize), flash);
    EXPECT_EQ(Box().Chip().Read(ChipArea::Eeprom, kEepromStart, kEepromSize), eeprom);
    logged = RunTool("verify_file");
    // This text cannot match inside "Flash: unequal.", so it proves success for the Flash. The
    // next check covers the other memories too.
    EXPECT_NE(logged.find("Flash: equal."), wxString::npos) << logged;
    EXPECT_EQ(logged.find("unequal"), wxString::npos) << logged;
    EXPECT_EQ(logged.find("Fail"), wxString::npos) << logged;
    PressTool("goto_home");
    Screenshot("4-programmed-and-verified");

    // Read the Flash back and compare it with the file.
    ShowDataTab(0);
    from = LogText().size();
    ClickButton(*m_frame, "m_buttonRead");
    ASSERT_TRUE(WaitForLog("Flash: Successful to read flash.", from)) << LogText().Mid(from);
    // The success line can appear before the engine has stopped, and the next step needs it idle.
    ASSERT_TRUE(Idle());
    // Row 2047, column 15 is the last byte, 2047 * 16 + 15 = 32767, so the read reached the end of
    // the Flash.
    EXPECT_EQ(flashGrid->GetCellValue(2047, 15), wxString::Format("%02X", flash.back()));
    m_chosen = flashPath;
    {
        ModalScript script([&](wxDialog& dialog) {
            ClickButton(dialog, "m_buttonSelectLocalFile");
            RunEventLoopFor(100ms);
            wxGrid* local = FindIn<wxGrid>(dialog, "m_gridLocal");
            wxGrid* memory = FindIn<wxGrid>(dialog, "m_gridMemory");
            ASSERT_EQ(local->GetNumberRows(), static_cast<int>(kFlashSize / 16));
            ASSERT_EQ(memory->GetNumberRows(), static_cast<int>(kFlashSize / 16));
            EXPECT_EQ(RedCells(*local), 0u);
            EXPECT_EQ(RedCells(*memory), 0u);
            // Equal cells are drawn in black, which a check for red alone would not show.
            EXPECT_EQ(local->GetCellTextColour(0, 0), wxColour(0, 0, 0));
            Screenshot("5-compare");
            dialog.Close();
        });
        ChooseMenuItem(kViewMenu, 1);
        EXPECT_EQ(script.shown, 1);
    }

    // One byte written and read back while the operate dialog stays open.
    // Programming Flash only clears bits, so the new byte keeps some of the
    // old one's zeros.
    const uint8_t written = flash[16] & 0x5A;
    ASSERT_NE(written, flash[16]);
    const wxString writtenText = wxString::Format("%02X", written);
    {
        ModalScript script([&](wxDialog& dialog) {
            TypeInto(dialog, "m_comboBoxAddress", "08000010");
            TypeInto(dialog, "m_textCtrlData", writtenText);
            const size_t before = LogText().size();
            ClickButton(dialog, "m_buttonWrite");
            ASSERT_TRUE(WaitForLog("Successful to Write.", before)) << LogText().Mid(before);
            // Emptied so that the value awaited below can come from the read alone and not from
            // what was typed for the write.
            TypeInto(dialog, "m_textCtrlData", "");
            ClickButton(dialog, "m_buttonRead");
            auto* data = FindIn<wxTextCtrl>(dialog, "m_textCtrlData");
            EXPECT_TRUE(RunEventLoopUntil([&] { return data->GetValue() == writtenText; }, 30s))
                << data->GetValue().ToStdString() << LogText().Mid(before);
            Screenshot("6-operate");
            dialog.Close();
        });
        ChooseMenuItem(kViewMenu, 0);
        EXPECT_EQ(script.shown, 1);
    }
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, 0x08000010, 1), std::vector<uint8_t>{written});

    // Protect the chip: a Flash read is refused from then on.
    {
        ModalScript script([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Encrypt");
            ClickButton(dialog, "m_buttonOK");
        });
        ChooseMenuItem(kToolMenu, kEncryptChipItem);
        // The dialog may open after the menu event has returned, so its count is waited for while
        // the script is still in scope.
        ASSERT_TRUE(RunEventLoopUntil([&] { return script.shown == 1; }, 30s));
        ASSERT_TRUE(Idle());
    }
    EXPECT_TRUE(Box().Chip().IsProtected());
    from = LogText().size();
    ClickButton(*m_frame, "m_buttonRead");
    ASSERT_TRUE(WaitForLog("Failed to read, the chip is encrypted.", from)) << LogText().Mid(from);
    ASSERT_TRUE(Idle());
    PressTool("goto_home");
    Screenshot("7-protected");

    // Start: the job goes into the box, which keeps it.
    logged = RunTool("go_start");
    EXPECT_NE(logged.find("Start Programming..."), wxString::npos);
    EXPECT_NE(logged.find("Successful to download datas."), wxString::npos) << logged;
    const DownloadedJob kept = Box().Job();
    ASSERT_TRUE(kept.information && kept.flash && kept.eeprom && kept.options);
    // The chip now holds 0x52 at 0x08000010, yet the original bytes are expected: the job carries
    // the image read before that write, and neither the operate dialog nor the refused read has
    // changed it.
    EXPECT_EQ(Joined(*kept.flash, kFlashStart), flash) << "the Flash as read back from the chip";
    EXPECT_EQ(Joined(*kept.eeprom, kEepromStart), eeprom);

    // The box's firmware: the newest shipped image for its model.
    const uint8_t running = Box().Version()[0];
    {
        ModalScript script([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Update For Firmware");
            Screenshot("8-firmware-question");
            ClickButton(dialog, "m_buttonOK");
        });
        from = LogText().size();
        ChooseMenuItem(kToolMenu, kFirmwareUpdateItem);
        ASSERT_TRUE(RunEventLoopUntil([&] { return script.shown == 1; }, 30s))
            << LogText().Mid(from);
        // Idle alone would not show that the new image runs, so the wait is for the version to
        // change.
        ASSERT_TRUE(RunEventLoopUntil([&] { return Box().Version()[0] != running; }, 30s));
        ASSERT_TRUE(Idle());
    }
    EXPECT_EQ(Box().Version()[0], running + 1) << "the box runs the image it was sent";
    EXPECT_TRUE(Box().Firmware().has_value());
    // The search starts at the update, because the refused read has already put a "Failed" line in
    // the log.
    EXPECT_EQ(LogText().find("Fail", from), wxString::npos) << LogText().Mid(from);
    Screenshot("9-done");
}

} // namespace
