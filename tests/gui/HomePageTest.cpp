// The Home page's summary blocks: the texts they show for a job and its
// device.

#include "AppPaths.h"
#include "CommandDriver.h"
#include "DialogDriver.h"
#include "ProgramManager.h"
#include "WindowSnapshot.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

namespace {

// Feeds job records, a device and option rows to the main window and compares the labels of the
// Home page's static texts with the expected ones. The configuration summary is given its record
// directly, while the device and option blocks read what the ProgramManager holds, so there the
// device is selected and the job filled in before the matching Show call. All tests share the one
// MainFrame with its job, labels and size; the fixture resets only the job record, so a test that
// changes the window's size has to put it back itself.
class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override
    {
        // The frame is asked for again because TearDown also runs when SetUp failed on a null one.
        if (MainFrame* frame = MainFrame::Instance())
            frame->Manager().Config() = ProgramConfigRecord();
    }

    // A control that is absent or of another class yields "(missing)", so the comparison fails
    // with a readable text instead of a null access.
    wxString Shown(const wxString& name)
    {
        auto* text = FindIn<wxStaticText>(*m_frame, name);
        return text ? text->GetLabel() : wxString("(missing)");
    }

    MainFrame* m_frame = nullptr;
};

TEST_F(HomePageTest, ConfigurationSummaryTexts)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(ProgramConfigRecord&);
        const char* memory;
        const char* operates;
        const char* times;
        const char* encrypt;
        const char* specified;
    };
    // Stands for an empty memory, operation or times text; the encrypt and specified blocks say
    // "Off" instead.
    const char* dash = "--------------";
    // The erase types used here are 1 for chip, 2 for sectors and 3 for bank. The parts of a value
    // are joined by a comma and a space in a fixed order, with the erase after the other
    // operations.
    const Case cases[] = {
        {"nothing set", [](ProgramConfigRecord&) {}, dash, dash, dash, "Off", "Off"},
        {"only EEPROM", [](ProgramConfigRecord& r) { r.MemorySelectEEPROM = true; }, "EEPRom", dash,
         dash, "Off", "Off"},
        {"all memories in order",
         [](ProgramConfigRecord& r) {
             r.MemorySelectOptions = r.MemorySelectEEPROM = r.MemorySelectFlash = true;
         },
         "Flash, EEPRom, Options", dash, dash, "Off", "Off"},
        {"erase sectors alone", [](ProgramConfigRecord& r) { r.EraseType = 2; }, dash,
         "Erase Sectors", dash, "Off", "Off"},
        {"erase chip alone", [](ProgramConfigRecord& r) { r.EraseType = 1; }, dash, "Erase Chip",
         dash, "Off", "Off"},
        {"operations, then the erase",
         [](ProgramConfigRecord& r) {
             r.Verify = r.BlankCheck = r.Programming = true;
             r.EraseType = 3;
         },
         dash, "Blank Check, Program, Verify, Erase Bank", dash, "Off", "Off"},
        {"an erase type past the list names no erase",
         [](ProgramConfigRecord& r) {
             r.Verify = true;
             // 9 has no name, so the text is just "Verify", without a trailing comma.
             r.EraseType = 9;
         },
         dash, "Verify", dash, "Off", "Off"},
        {"times on without a count", [](ProgramConfigRecord& r) { r.ProgramTimesEnable = true; },
         dash, dash, "0", "Off", "Off"},
        {"a count shows even with times off", [](ProgramConfigRecord& r) { r.ProgramTimes = "5"; },
         dash, dash, "5", "Off", "Off"},
        {"encrypt on", [](ProgramConfigRecord& r) { r.EncryptEnable = true; }, dash, dash, dash,
         "On", "Off"},
        {"specified: address, data and increase",
         [](ProgramConfigRecord& r) {
             // With the feature on, the address opens the text, followed by the data and then the
             // word Increase, which gives "1000, 55, Increase".
             r.SpecifiedAddrEnable = r.SpecifiedIncreaseEnable = true;
             r.SpecifiedAddress = "1000";
             r.SpecifiedData = "55";
         },
         dash, dash, dash, "Off", "1000, 55, Increase"},
        {"specified: data without an address",
         [](ProgramConfigRecord& r) {
             // The address is left empty, so "On" takes its place at the front: "On, 55".
             r.SpecifiedAddrEnable = true;
             r.SpecifiedData = "55";
         },
         dash, dash, dash, "Off", "On, 55"},
        {"specified: increase only",
         [](ProgramConfigRecord& r) { r.SpecifiedAddrEnable = r.SpecifiedIncreaseEnable = true; },
         dash, dash, dash, "Off", "On, Increase"},
        {"specified off hides address and data",
         [](ProgramConfigRecord& r) {
             r.SpecifiedAddress = "1000";
             r.SpecifiedData = "55";
         },
         dash, dash, dash, "Off", "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case keeps settings of the case before from leaking in; the
        // manager's own job is not touched.
        ProgramConfigRecord record;
        c.set(record);
        m_frame->ShowConfigSummary(record);
        EXPECT_EQ(Shown("m_staticTextSelectedMemoryValue"), c.memory);
        EXPECT_EQ(Shown("m_staticTextOperatesValue"), c.operates);
        EXPECT_EQ(Shown("m_staticTextLimitedTimesValue"), c.times);
        EXPECT_EQ(Shown("m_staticTextEncryptValue"), c.encrypt);
        EXPECT_EQ(Shown("m_staticTextSpecifiedProgramValue"), c.specified);
        // A long value may end in an ellipsis; its tooltip keeps the whole text.
        EXPECT_EQ(FindIn<wxStaticText>(*m_frame, "m_staticTextOperatesValue")->GetToolTipText(),
                  c.operates);
    }
}

TEST_F(HomePageTest, DeviceBlockShowsTheJobsDevice)
{
    ProgramManager& manager = m_frame->Manager();
    manager.SelectDevice("QZ8N16");
    m_frame->ShowDeviceInfo();
    EXPECT_EQ(Shown("m_staticTextDeviceValue"), "QZ8N16");
    EXPECT_EQ(Shown("m_staticTextDeviceIdValue"), "0x5116");
    EXPECT_EQ(Shown("m_staticTextRevisionIdValue"), "0x02");
    EXPECT_EQ(Shown("m_staticTextFlashSizeValue"),
              manager.CurrentDeviceDescription().core.flashSize);
    // Without this, an empty description and an empty label would pass the comparison above.
    EXPECT_NE(Shown("m_staticTextFlashSizeValue"), "");
}

// Builds an option row holding a single byte text. The choice index and the literal flag are set
// apart from that text, so a case can make them disagree, such as "S:0" with choice -1.
ShapeData OptionRow(const char* name, const char* text, int32_t choice, bool literal)
{
    ShapeData row;
    row.name = name;
    row.bytes = {ByteText(text)};
    row.choice = choice;
    row.literal = literal;
    return row;
}

TEST_F(HomePageTest, OptionSummaryTexts)
{
    // QZ8N16: BOOT_SEL (Main Flash, Loader), BROWNOUT (Off, 2.1 V, 2.7 V),
    // WATCHDOG (a free value).
    struct Case {
        const char* what;
        std::vector<ShapeData> rows;
        const char* bootSel;
        const char* brownout;
        const char* watchdog;
    };
    const char* dash = "------------------------";
    // For a list option the choice index decides, not the text: "S:0" with -1 shows dashes, and
    // index 2 of BROWNOUT is 2.7 V. An option without a row shows its first entry, or 0x00 for the
    // free value. " 10 " becomes 0x10, so blanks are dropped and the digits are not taken as
    // decimal.
    const Case cases[] = {
        {"choices and a free value",
         {OptionRow("BOOT_SEL", "S:1", 1, false), OptionRow("BROWNOUT", "S:2", 2, false),
          OptionRow("WATCHDOG", "0x1F", 0, true)},
         "Loader",
         "2.7 V",
         "0x1F"},
        {"a choice index out of range shows dashes",
         {OptionRow("BOOT_SEL", "S:5", 5, false), OptionRow("BROWNOUT", "S:0", -1, false)},
         dash,
         dash,
         "0x00"},
        {"a free value stored as S:1 shows 0x00",
         {OptionRow("WATCHDOG", "S:1", 0, false)},
         "Main Flash",
         "Off",
         "0x00"},
        {"a free value is read as hexadecimal",
         {OptionRow("WATCHDOG", " 10 ", 0, true)},
         "Main Flash",
         "Off",
         "0x10"},
        {"a free value that is no number",
         {OptionRow("WATCHDOG", "zz", 0, true)},
         "Main Flash",
         "Off",
         "0x00"},
        {"the first row of a name counts",
         {OptionRow("BOOT_SEL", "S:1", 1, false), OptionRow("BOOT_SEL", "S:0", 0, false)},
         "Loader",
         "Off",
         "0x00"},
    };
    ProgramManager& manager = m_frame->Manager();
    // Has to come before the summaries, since the option names and their choices belong to the
    // selected device.
    manager.SelectDevice("QZ8N16");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole list, so no row of the case before remains.
        manager.Config().ProgramOptionsData = c.rows;
        m_frame->ShowOptionSummary();
        EXPECT_EQ(Shown("m_staticTextOption1"), "BOOT_SEL :");
        EXPECT_EQ(Shown("m_staticTextOption1Value"), c.bootSel);
        EXPECT_EQ(Shown("m_staticTextOption2"), "BROWNOUT :");
        EXPECT_EQ(Shown("m_staticTextOption2Value"), c.brownout);
        EXPECT_EQ(Shown("m_staticTextOption3"), "WATCHDOG :");
        EXPECT_EQ(Shown("m_staticTextOption3Value"), c.watchdog);
        // The device has three options.
        EXPECT_EQ(Shown("m_staticTextOption4"), "option 4:");
        EXPECT_EQ(Shown("m_staticTextOption4Value"), dash);
        // Places beyond the device's options keep a numbered label and the dashes as value.
        EXPECT_EQ(Shown("m_staticTextOption5"), "option 5:");
        EXPECT_EQ(Shown("m_staticTextOption5Value"), dash);
    }

    // A job without option rows leaves the block as it was.
    manager.Config().ProgramOptionsData.clear();
    m_frame->ShowOptionSummary();
    // "Loader" is left over from the last case of the table. A recomputed block would say "Main
    // Flash", so a case added at the end must also leave something other than that default for
    // this check to mean anything.
    EXPECT_EQ(Shown("m_staticTextOption1Value"), "Loader");
}

TEST_F(HomePageTest, TheOptionColumnShowsWholeNamesAndValuesAtTheFirstSize)
{
    // The window opens as large as the pages need with their dashes; a job
    // shown afterwards must not cut the option column.
    ProgramManager& manager = m_frame->Manager();
    manager.Config() = ProgramConfigRecord();
    m_frame->ShowDeviceInfo();
    m_frame->ShowConfigSummary(manager.Config());
    m_frame->ShowOptionSummary();
    PressTool("goto_home");
    // As the window opened, or smaller if its pages fit in less.
    const wxSize before = m_frame->GetClientSize();
    const wxSize fitting = m_frame->GetSizer()->ComputeFittingClientSize(m_frame);
    // Only the width can come out smaller; the height is the larger of the two. A window of 1000
    // by 700 whose pages fit in 900 by 720 is tested at 900 by 720.
    const wxSize first(std::min(before.x, fitting.x), std::max(before.y, fitting.y));

    // The demo job: a QZ8N16 with every operation, whose long summary beside
    // the options once took their room ("BOOT_SEL : Main Fla"). Shown as a
    // load shows it, without making its file the job's: later tests expect
    // none loaded.
    const ProgramConfigFile demo(GetConfigDir() + "qz8n16-demo.pcf");
    ASSERT_TRUE(demo.IsOk());
    manager.Config() = demo.GetRecord();
    // The name is read from the record just stored, so the job goes in first, and the device must
    // be selected before the pages are shown.
    manager.SelectDevice(wxString::FromUTF8(manager.Config().MemoryDeviceName));
    m_frame->ShowConfiguration(manager.Config());
    // Makes sure the demo's options are really on screen; otherwise the widths below would be
    // measured on other texts.
    ASSERT_EQ(Shown("m_staticTextOption1Value"), "Main Flash");
    m_frame->SetClientSize(first);
    // Lets the pending size and layout events run before any control is measured.
    RunEventLoopFor(std::chrono::milliseconds(300));

    auto* column = FindIn<wxScrolledWindow>(*m_frame, "m_scrolledWindowOptions");
    ASSERT_NE(column, nullptr);
    for (int option = 1; option <= 5; ++option) {
        // The empty suffix names the option's label, "Value" the text beside it.
        for (const char* suffix : {"", "Value"}) {
            const wxString name = wxString::Format("m_staticTextOption%d%s", option, suffix);
            SCOPED_TRACE(name);
            auto* text = FindIn<wxStaticText>(*m_frame, name);
            ASSERT_NE(text, nullptr);
            // Two separate conditions: the control is at least as wide as its text needs, and its
            // right edge lies within the column. A text at 90 that is 60 wide needs a column of
            // 150 or more; full width alone would not show that it sticks out.
            EXPECT_GE(text->GetSize().x, text->GetBestSize().x);
            EXPECT_LE(text->GetPosition().x + text->GetSize().x, column->GetClientSize().x)
                << text->GetLabel();
        }
    }
    SaveWindowPicture(*m_frame, "home-first-size");
    manager.Config() = ProgramConfigRecord();
    // TearDown resets the record but not the labels, so the empty job is shown here, and the size
    // the window had at the start is restored for the tests that follow.
    m_frame->ShowConfiguration(manager.Config());
    m_frame->SetClientSize(before);
    RunEventLoopFor(std::chrono::milliseconds(100));
}

} // namespace
