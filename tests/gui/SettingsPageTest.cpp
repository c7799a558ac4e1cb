// The Settings page through its real controls: each control writes its field
// of the engine's job, device selection rebuilds the option rows, "Erase
// Sectors" opens the sector dialog and "Encrypt" asks first.

#include "AppPaths.h"
#include "DialogDriver.h"
#include "ProgramManager.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/propgrid/manager.h>
#include <wx/stattext.h>

#include <clocale>
#include <string>

namespace {

// Runs each test on the one main window and on the engine's live job, which the window's controls
// write to. SetUp resets the job, then has the controls show it, so both sides agree when a test
// begins; TearDown does the same for whatever test comes next. Tests act on controls and compare
// the job and the Home page's summary.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        // These cases pick devices with no target to fall back on.
        ASSERT_TRUE(m_frame->Manager().TargetId().empty());
        Job() = ProgramConfigRecord();
        // The chosen sectors are kept by the manager and not in the job record, so resetting the
        // job does not clear them.
        m_frame->Manager().SetChosenSectors({});
        // Comes after the reset because assigning the record changes no control by itself.
        m_frame->ShowSettings(Job());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, so the window is looked up and checked again
        // rather than taken from m_frame.
        if (MainFrame* frame = MainFrame::Instance()) {
            frame->Manager().Config() = ProgramConfigRecord();
            frame->ShowSettings(frame->Manager().Config());
        }
    }

    // A reference into the engine, not a copy: assigning through it changes the running job at
    // once, while the controls keep what they showed until ShowSettings.
    ProgramConfigRecord& Job() { return m_frame->Manager().Config(); }
    // Returns a visible marker for a label that does not exist, so it cannot be mistaken for an
    // empty one.
    wxString Shown(const char* name)
    {
        auto* text = FindIn<wxStaticText>(*m_frame, name);
        return text ? text->GetLabel() : wxString("(missing)");
    }
    // Picks a device of the list by its name, as a person does.
    void ChooseDevice(const wxString& name)
    {
        auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
        ASSERT_NE(combo, nullptr);
        // Looks the position up by exact, case-sensitive name, so tests do not depend on the order
        // of the device list.
        const int index = combo->FindString(name, true);
        // Leaves only this helper, not the test; the caller goes on with the device it had.
        ASSERT_NE(index, wxNOT_FOUND) << name;
        ChooseInCombo(*m_frame, "m_comboBoxDevice", index);
    }

    MainFrame* m_frame = nullptr;
};

TEST_F(SettingsPageTest, EveryCheckBoxStoresItsFieldAndRefreshesTheSummary)
{
    // The pointer to a member names the record's field, so one loop can check any box against its
    // own field.
    struct Case {
        const char* box;
        bool ProgramConfigRecord::*field;
        const char* summary; // the Home value it shows while checked
        const char* summaryText;
    };
    // The summary is not always the box's own name. The limit shows "0" when only its box is
    // checked, the specified address shows "On" while no address or data is set, and the increase
    // box still shows "Off", as it has no effect on the summary while the address box is
    // unchecked.
    const Case cases[] = {
        {"m_checkBoxFlash", &ProgramConfigRecord::MemorySelectFlash,
         "m_staticTextSelectedMemoryValue", "Flash"},
        {"m_checkBoxEeprom", &ProgramConfigRecord::MemorySelectEEPROM,
         "m_staticTextSelectedMemoryValue", "EEPRom"},
        {"m_checkBoxOptions", &ProgramConfigRecord::MemorySelectOptions,
         "m_staticTextSelectedMemoryValue", "Options"},
        {"m_checkBoxBlankCheck", &ProgramConfigRecord::BlankCheck, "m_staticTextOperatesValue",
         "Blank Check"},
        {"m_checkBoxProgram", &ProgramConfigRecord::Programming, "m_staticTextOperatesValue",
         "Program"},
        {"m_checkBoxVerify", &ProgramConfigRecord::Verify, "m_staticTextOperatesValue", "Verify"},
        {"m_checkBoxProgramTimes", &ProgramConfigRecord::ProgramTimesEnable,
         "m_staticTextLimitedTimesValue", "0"},
        {"m_checkBoxSpecifiedEnable", &ProgramConfigRecord::SpecifiedAddrEnable,
         "m_staticTextSpecifiedProgramValue", "On"},
        {"m_checkBoxSpecifiedIncrease", &ProgramConfigRecord::SpecifiedIncreaseEnable,
         "m_staticTextSpecifiedProgramValue", "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const ProgramConfigRecord before = Job();
        ClickCheckBox(*m_frame, c.box);
        EXPECT_TRUE(Job().*c.field);
        EXPECT_EQ(Shown(c.summary), c.summaryText);
        // Nothing else of the job changed.
        ProgramConfigRecord expected = before;
        // Comparing whole records also catches a handler that writes to a neighbouring field. The
        // second click must bring back the exact earlier job, which gives every case the same
        // start.
        expected.*c.field = true;
        EXPECT_TRUE(Job() == expected);
        ClickCheckBox(*m_frame, c.box);
        EXPECT_FALSE(Job().*c.field);
        EXPECT_TRUE(Job() == before);
    }
}

TEST_F(SettingsPageTest, EveryTextControlStoresItsTextAsUtf8)
{
    struct Case {
        const char* what;
        const char* control;
        std::string ProgramConfigRecord::*field;
        bool enter; // Enter stores the text on its own too
    };
    const Case cases[] = {
        {"program times typed", "m_textCtrlProgramTimes", &ProgramConfigRecord::ProgramTimes,
         false},
        {"program times, Enter", "m_textCtrlProgramTimes", &ProgramConfigRecord::ProgramTimes,
         true},
        {"address typed", "m_comboBoxSpecifiedAddress", &ProgramConfigRecord::SpecifiedAddress,
         false},
        {"address, Enter", "m_comboBoxSpecifiedAddress", &ProgramConfigRecord::SpecifiedAddress,
         true},
        {"data typed", "m_textCtrlSpecifiedData", &ProgramConfigRecord::SpecifiedData, false},
        {"data, Enter", "m_textCtrlSpecifiedData", &ProgramConfigRecord::SpecifiedData, true},
    };
    // All three go through each control, so even the program times must take text that is no
    // number. The empty one checks that clearing a field stores an empty text and does not keep
    // the old one.
    const wxString texts[] = {"0x08000010", wxString::FromUTF8("Zähler ✓ 名"), ""};
    for (const Case& c : cases) {
        for (const wxString& text : texts) {
            SCOPED_TRACE(std::string(c.what) + ": " + text.utf8_string());
            // Differs from each of the texts, so a store that does not happen is noticed for the
            // empty text as well.
            Job().*c.field = "before";
            TypeInto(*m_frame, c.control, text);
            if (c.enter) {
                // Typing has stored the text already. Putting the old value back leaves Enter as
                // the only thing that can store it again.
                Job().*c.field = "before";
                PressEnter(*m_frame, c.control);
            }
            EXPECT_EQ(Job().*c.field, text.utf8_string());
        }
    }
}

TEST_F(SettingsPageTest, ChoosingAnAddressFromTheListStoresIt)
{
    auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxSpecifiedAddress");
    ASSERT_NE(combo, nullptr);
    // The choice below is by index 0, which relies on the list having no entries before this one.
    combo->Append("0x08001000");
    // The summary shows the address only while this box is checked.
    ClickCheckBox(*m_frame, "m_checkBoxSpecifiedEnable");
    ChooseInCombo(*m_frame, "m_comboBoxSpecifiedAddress", 0);
    EXPECT_EQ(Job().SpecifiedAddress, "0x08001000");
    EXPECT_EQ(Shown("m_staticTextSpecifiedProgramValue"), "0x08001000");
    // The window is shared, so the added entry must not stay behind for later tests.
    combo->Clear();
}

TEST_F(SettingsPageTest, EraseTypeStoresTheChoiceIndex)
{
    // Indexed by erase type. Entry 2 is left null and skipped by the loop because that choice
    // opens the sector dialog, which would need a script. Ending on 0 checks that the summary goes
    // back to dashes.
    const char* operates[] = {"--------------", "Erase Chip", nullptr, "Erase Bank"};
    for (int index : {1, 3, 0}) {
        SCOPED_TRACE(index);
        ChooseInCombo(*m_frame, "m_comboBoxEraseType", index);
        EXPECT_EQ(Job().EraseType, index);
        EXPECT_EQ(Shown("m_staticTextOperatesValue"), operates[index]);
    }
}

TEST_F(SettingsPageTest, ShowSettingsShowsTheJobWithoutRunningTheTextHandlers)
{
    // A record apart from the engine's job, so the test can tell what is shown from what is
    // stored.
    ProgramConfigRecord shown;
    shown.MemoryDeviceName = "QZ8N16";
    shown.MemorySelectEEPROM = true;
    shown.Verify = true;
    shown.EraseType = 3;
    shown.ProgramTimesEnable = true;
    shown.ProgramTimes = "25";
    shown.EncryptEnable = true;
    shown.SpecifiedAddrEnable = true;
    shown.SpecifiedAddress = "0x08000100";
    shown.SpecifiedData = u8"ÄB";
    shown.SpecifiedIncreaseEnable = true;
    shown.UserExternalPower = true;
    shown.TargetFile = u8"/tmp/prüf/файл.hex";
    // The job differs: a text handler run by showing would overwrite it.
    Job().ProgramTimes = "job's own";
    // Setting a text control can raise the same event as typing. If that event reached the
    // handler, "25" would land in the job in place of the text set above.
    m_frame->ShowSettings(shown);
    EXPECT_EQ(Job().ProgramTimes, "job's own");

    // Text fields and combo boxes share wxTextEntry, which is no window class; the cast across
    // from the window found by name lets one helper read both kinds.
    const auto value = [&](const char* name) {
        auto* entry = dynamic_cast<wxTextEntry*>(wxWindow::FindWindowByName(name, m_frame));
        return entry ? entry->GetValue() : wxString("(missing)");
    };
    const auto checked = [&](const char* name) {
        auto* box = FindIn<wxCheckBox>(*m_frame, name);
        return box && box->GetValue();
    };
    EXPECT_EQ(value("m_comboBoxDevice"), "QZ8N16");
    EXPECT_EQ(value("m_comboBoxEraseType"), "Erase Bank");
    EXPECT_EQ(FindIn<wxComboBox>(*m_frame, "m_comboBoxEraseType")->GetSelection(), 3);
    EXPECT_EQ(value("m_textCtrlProgramTimes"), "25");
    EXPECT_EQ(value("m_comboBoxSpecifiedAddress"), "0x08000100");
    EXPECT_EQ(value("m_textCtrlSpecifiedData"), wxString::FromUTF8(u8"ÄB"));
    EXPECT_EQ(value("m_comboBoxFlashFile"), wxString::FromUTF8(u8"/tmp/prüf/файл.hex"));
    for (const char* box :
         {"m_checkBoxEeprom", "m_checkBoxVerify", "m_checkBoxProgramTimes", "m_checkBoxEncrypt",
          "m_checkBoxSpecifiedEnable", "m_checkBoxSpecifiedIncrease"})
        EXPECT_TRUE(checked(box)) << box;
    for (const char* box :
         {"m_checkBoxFlash", "m_checkBoxOptions", "m_checkBoxBlankCheck", "m_checkBoxProgram"})
        EXPECT_FALSE(checked(box)) << box;
    // The power setting has no control on the page; it shows as a check mark in the menu.
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(
        m_frame->GetMenuBar()->FindMenuItem("Tool", "Use External Power")));
    // The summary shows the given record.
    EXPECT_EQ(Shown("m_staticTextSelectedMemoryValue"), "EEPRom");
    // The erase type comes after the checked operations, joined by a comma.
    EXPECT_EQ(Shown("m_staticTextOperatesValue"), "Verify, Erase Bank");
    EXPECT_EQ(Shown("m_staticTextLimitedTimesValue"), "25");
    EXPECT_EQ(Shown("m_staticTextEncryptValue"), "On");
    // Address, data and the increase flag are joined in this order, and the data must come through
    // with its non-ASCII letter intact.
    EXPECT_EQ(Shown("m_staticTextSpecifiedProgramValue"),
              wxString::FromUTF8(u8"0x08000100, ÄB, Increase"));
}

TEST_F(SettingsPageTest, AnEraseTypeTheListLacksShowsNoChoice)
{
    ProgramConfigRecord shown;
    // Index 9 has no entry in the list. The box must go blank instead of keeping an old choice,
    // and the job's own erase type stays 0 because showing a record stores nothing.
    shown.EraseType = 9;
    m_frame->ShowSettings(shown);
    auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxEraseType");
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_EQ(Job().EraseType, 0);
}

// Typed texts go into the job as UTF-8, so they survive a save and a reload
// whatever the locale of the process.
TEST_F(SettingsPageTest, NonAsciiTextsSurviveASaveAndReloadInEveryLocale)
{
    const wxString typed = wxString::FromUTF8("C:/Jöbs/名前 ✓.hex");
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since the text returned by setlocale may be overwritten by the next call,
    // and the loop makes several.
    const std::string restore = previous ? previous : "C";
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        // setlocale returns null for a locale the system does not have, so such a round fails here
        // instead of quietly running in the previous locale.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        const wxString path = wxFileName::CreateTempFileName("velk-settings") + ".pcf";
        // Works on a copy, so saving does not touch the default file.
        ASSERT_TRUE(wxCopyFile(GetConfigDir() + "default.pcf", path));
        ProgramConfigFile file(path);
        ASSERT_TRUE(file.IsOk());
        // Loads the job from the file first; the typed texts then replace three of its fields, and
        // the rest goes back as it was read.
        Job() = file.GetRecord();
        TypeInto(*m_frame, "m_textCtrlSpecifiedData", typed);
        TypeInto(*m_frame, "m_comboBoxSpecifiedAddress", typed);
        TypeInto(*m_frame, "m_textCtrlProgramTimes", typed);
        file.SaveRecord(Job());

        // A second object reads the file from disk, so the comparison does not rest on what the
        // first one still holds in memory.
        ProgramConfigFile reloaded(path);
        ASSERT_TRUE(reloaded.IsOk());
        // The controls still hold the typed texts at this point. Showing the reloaded record
        // overwrites them, so a text damaged on the way through the file would appear in the
        // checks below.
        m_frame->ShowSettings(reloaded.GetRecord());
        EXPECT_EQ(FindIn<wxTextCtrl>(*m_frame, "m_textCtrlSpecifiedData")->GetValue(), typed);
        EXPECT_EQ(FindIn<wxComboBox>(*m_frame, "m_comboBoxSpecifiedAddress")->GetValue(), typed);
        EXPECT_EQ(FindIn<wxTextCtrl>(*m_frame, "m_textCtrlProgramTimes")->GetValue(), typed);
        wxRemoveFile(path);
    }
    std::setlocale(LC_ALL, restore.c_str());
}

TEST_F(SettingsPageTest, SameDeviceKeepsOptionValuesAnotherDeviceResetsThem)
{
    ChooseDevice("QZ8N16");
    EXPECT_EQ(Job().MemoryDeviceName, "QZ8N16");
    // The list is indexed from 0 and the labels from 1, so the option BROWNOUT is entry 1 here and
    // row 2 on the Home page.
    ASSERT_EQ(Job().ProgramOptionsData.size(), 3u);
    EXPECT_EQ(Shown("m_staticTextDeviceValue"), "QZ8N16");
    EXPECT_EQ(Shown("m_staticTextDeviceIdValue"), "0x5116");
    EXPECT_EQ(Shown("m_staticTextOption2"), "BROWNOUT :");
    EXPECT_EQ(Shown("m_staticTextOption2Value"), "Off");

    // The user changes an option on the Data page.
    ShapeData& brownout = Job().ProgramOptionsData[1];
    ASSERT_EQ(brownout.name, "BROWNOUT");
    brownout.bytes = {"S:2"};
    brownout.choice = 2;
    // A copy of the whole list, because choosing a device may rebuild it. After that the reference
    // `brownout` may no longer be valid and must not be used.
    const std::vector<ShapeData> changed = Job().ProgramOptionsData;

    // Choosing the current device again must not rebuild the options; otherwise the user's change
    // would be lost.
    ChooseDevice("QZ8N16");
    EXPECT_TRUE(Job().ProgramOptionsData == changed);

    ChooseDevice("MR3264");
    EXPECT_EQ(Job().MemoryDeviceName, "MR3264");
    // Both devices have three options, so the size alone cannot prove a reset. Going back to the
    // first device and finding choice 0 and "0x00" there does.
    ASSERT_EQ(Job().ProgramOptionsData.size(), 3u);
    EXPECT_EQ(Shown("m_staticTextDeviceValue"), "MR3264");

    ChooseDevice("QZ8N16");
    ASSERT_EQ(Job().ProgramOptionsData.size(), 3u);
    EXPECT_EQ(Job().ProgramOptionsData[1].choice, 0);
    EXPECT_EQ(Job().ProgramOptionsData[1].bytes, std::vector<ByteText>{"0x00"});
    EXPECT_EQ(Shown("m_staticTextOption2Value"), "Off");
}

TEST_F(SettingsPageTest, DeviceWithoutOptionsAndNoTargetLeavesTheJobWithoutADevice)
{
    // A device with options comes first, so that there are a name and option rows to be taken
    // away.
    ChooseDevice("QZ8N16");
    ChooseDevice("QZ8F04");
    // With no target whose identifier names a device, the job has none; the
    // list and the Home page say so instead of showing the device picked.
    EXPECT_EQ(Job().MemoryDeviceName, "");
    EXPECT_TRUE(Job().ProgramOptionsData.empty());
    EXPECT_EQ(FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice")->GetValue(), "");
    EXPECT_EQ(Shown("m_staticTextDeviceValue"), "--------------");
    // With no device, the five option rows must fall back to their numbered placeholders rather
    // than keep the texts of the device before.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(wxString::Format("m_staticTextOption%d", i)),
                  wxString::Format("option %d:", i));
        EXPECT_EQ(Shown(wxString::Format("m_staticTextOption%dValue", i)),
                  "------------------------");
    }
}

// The sector dialog's rows as the user sees them: name and choice text.
std::vector<std::string> SectorRows(wxDialog& dialog)
{
    auto* grid = FindIn<wxPropertyGridManager>(dialog, "wxPropertyGridManager");
    std::vector<std::string> rows;
    // An empty list matches none of the expected ones, so a missing grid fails the caller's
    // comparison.
    if (!grid)
        return rows;
    // Rows come in the order of the grid, and the heading is a property like the others, which is
    // why it appears as "Sector Name=Sector Address" in the expected lists.
    for (wxPropertyGridIterator it = grid->GetPage(0)->GetIterator(); !it.AtEnd(); ++it)
        rows.push_back(((*it)->GetLabel() + "=" + (*it)->GetValueAsString()).utf8_string());
    return rows;
}

void SetSector(wxDialog& dialog, const wxString& name, long choice)
{
    auto* grid = FindIn<wxPropertyGridManager>(dialog, "wxPropertyGridManager");
    ASSERT_NE(grid, nullptr);
    // ChangePropertyValue acts like an edit by the user: it validates and sends the change event.
    // SetPropertyValue would change the row without that event, and a dialog that listens for it
    // would miss the choice.
    ASSERT_TRUE(grid->ChangePropertyValue(name, wxVariant(choice))) << name;
}

TEST_F(SettingsPageTest, EraseSectorsOpensTheSectorDialogWithTheDevicesAreas)
{
    ChooseDevice("QZ8N16");
    // Filled inside the script and compared after it, as the rows can be read only while the
    // dialog exists.
    std::vector<std::string> rows;
    {
        ModalScript script([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Select Sector");
            rows = SectorRows(dialog);
            // Choice 1 is "Erase" and 0 is "No erase". NVR2 is set before NVR0 on purpose for the
            // check of the order below.
            SetSector(dialog, "NVR2", 1);
            SetSector(dialog, "NVR0", 1);
            ClickButton(dialog, "m_buttonOK");
        });
        ChooseInCombo(*m_frame, "m_comboBoxEraseType", 2);
        EXPECT_EQ(script.shown, 1);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Sector Name=Sector Address", "NVR0=No erase",
                                              "NVR1=No erase", "NVR2=No erase", "NVR3=No erase"}));
    EXPECT_EQ(Job().EraseType, 2);
    EXPECT_EQ(Shown("m_staticTextOperatesValue"), "Erase Sectors");
    // The sectors are kept in the order they were picked, not in the order of the rows.
    EXPECT_EQ(m_frame->Manager().ChosenSectors(), (std::vector<wxString>{"NVR2", "NVR0"}));

    // Opened again it starts from the chosen sectors; Cancel keeps them.
    {
        ModalScript script([&](wxDialog& dialog) {
            rows = SectorRows(dialog);
            SetSector(dialog, "NVR1", 1);
            SetSector(dialog, "NVR2", 0);
            ClickButton(dialog, "m_buttonCancel");
        });
        // The same erase type is chosen a second time; the dialog must open again even though the
        // selection does not change.
        ChooseInCombo(*m_frame, "m_comboBoxEraseType", 2);
        EXPECT_EQ(script.shown, 1);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Sector Name=Sector Address", "NVR0=Erase",
                                              "NVR1=No erase", "NVR2=Erase", "NVR3=No erase"}));
    EXPECT_EQ(Job().EraseType, 2);
    // Neither edit made before Cancel may arrive: NVR1 is not added and NVR2 is not removed. The
    // erase type remains 2 all the same.
    EXPECT_EQ(m_frame->Manager().ChosenSectors(), (std::vector<wxString>{"NVR2", "NVR0"}));
}

TEST_F(SettingsPageTest, EraseSectorsOnADeviceWithoutAreasShowsOnlyTheHeading)
{
    ChooseDevice("MR3264");
    // A sector this device does not offer. The dialog has no row for it, and OK must keep it
    // rather than drop it.
    m_frame->Manager().SetChosenSectors({"NVR1"});
    std::vector<std::string> rows;
    ModalScript script([&](wxDialog& dialog) {
        rows = SectorRows(dialog);
        ClickButton(dialog, "m_buttonOK");
    });
    ChooseInCombo(*m_frame, "m_comboBoxEraseType", 2);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(rows, std::vector<std::string>{"Sector Name=Sector Address"});
    EXPECT_EQ(m_frame->Manager().ChosenSectors(), std::vector<wxString>{"NVR1"});
}

TEST_F(SettingsPageTest, OtherEraseTypesOpenNoDialog)
{
    // The script does nothing but count, so a dialog opened by one of these choices shows up as a
    // number above 0.
    ModalScript script([](wxDialog&) {});
    for (int index : {0, 1, 3})
        ChooseInCombo(*m_frame, "m_comboBoxEraseType", index);
    EXPECT_EQ(script.shown, 0);
}

TEST_F(SettingsPageTest, EncryptAsksFirstAndCancelLeavesTheBoxUnchecked)
{
    // A value that Cancel must leave alone and OK must empty, so the two answers can be told apart
    // in the job.
    Job().EncryptString = "old";
    {
        ModalScript script([](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Encrypt");
            // The language module's texts for the encrypt confirmation replace the prompt.
            EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextMessage")->GetLabel(),
                      "Encrypt chip now");
            // The dialog also has an input field, which must stay hidden when only a confirmation
            // is asked for.
            EXPECT_FALSE(FindIn<wxWindow>(dialog, "m_textCtrlInput")->IsShown());
            ClickButton(dialog, "m_buttonCancel");
        });
        ClickCheckBox(*m_frame, "m_checkBoxEncrypt");
        EXPECT_EQ(script.shown, 1);
    }
    // The click has already checked the box when the question appears, so Cancel has to take the
    // mark off again besides leaving the job as it was.
    EXPECT_FALSE(FindIn<wxCheckBox>(*m_frame, "m_checkBoxEncrypt")->GetValue());
    EXPECT_FALSE(Job().EncryptEnable);
    EXPECT_EQ(Job().EncryptString, "old");
    EXPECT_EQ(Shown("m_staticTextEncryptValue"), "Off");

    {
        ModalScript script([](wxDialog& dialog) { ClickButton(dialog, "m_buttonOK"); });
        ClickCheckBox(*m_frame, "m_checkBoxEncrypt");
        EXPECT_EQ(script.shown, 1);
    }
    EXPECT_TRUE(FindIn<wxCheckBox>(*m_frame, "m_checkBoxEncrypt")->GetValue());
    EXPECT_TRUE(Job().EncryptEnable);
    // Confirming empties the old text as well as setting the flag.
    EXPECT_EQ(Job().EncryptString, "");
    EXPECT_EQ(Shown("m_staticTextEncryptValue"), "On");

    // Unchecking never asks.
    {
        ModalScript script([](wxDialog&) {});
        ClickCheckBox(*m_frame, "m_checkBoxEncrypt");
        EXPECT_EQ(script.shown, 0);
    }
    EXPECT_FALSE(Job().EncryptEnable);
    EXPECT_EQ(Shown("m_staticTextEncryptValue"), "Off");
}

} // namespace
