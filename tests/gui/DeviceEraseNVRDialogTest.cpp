// The sector erase dialog: its rows and the chosen list it hands back.

#include "DeviceEraseNVRDialog.h"
#include "DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/persist.h>

#include <string>

namespace {

// Opens the sector dialog on a small fixed map and checks two things: the rows of its property
// grid and the list GetChosenSectors hands back. The grid is found by its window name, read as
// "name=value" texts, and changed through calls that raise the events a user's edit would. Where
// the dialog must be answered, a ModalScript takes the place of the modal loop, edits the grid and
// clicks a button, and the frame's modal call returns the resulting code.
wxPropertyGridManager* Grid(wxDialog& dialog)
{
    return FindIn<wxPropertyGridManager>(dialog, "wxPropertyGridManager");
}

// ChangePropertyValue validates the value and sends the change event, which a plain
// SetPropertyValue would not do, so the dialog hears of the edit. A failed assertion leaves only
// this helper; the calling test goes on.
void Set(wxDialog& dialog, const wxString& name, const wxVariant& value)
{
    ASSERT_NE(Grid(dialog), nullptr);
    ASSERT_TRUE(Grid(dialog)->ChangePropertyValue(name, value)) << name;
}

std::vector<std::string> Rows(wxDialog& dialog)
{
    std::vector<std::string> rows;
    for (wxPropertyGridIterator it = Grid(dialog)->GetPage(0)->GetIterator(); !it.AtEnd(); ++it)
        rows.push_back(((*it)->GetName() + "=" + (*it)->GetValueAsString()).utf8_string());
    return rows;
}

// Listed out of text order, so the row test can tell sorting from insertion order: compared as
// text, NVR10 falls between NVR0 and NVR2.
const DeviceEraseNVRDialog::SectorMap kSectors = {
    {"NVR2", "0x08100400"}, {"NVR10", "0x08101400"}, {"NVR0", "0x08100000"}};

TEST(DeviceEraseNVRDialog, RowsAreOrderedAsTextsAndStartFromTheChosenSectors)
{
    MainFrame* frame = MainFrame::Instance();
    // NVR9 is not in the map, so it gets no row; only NVR2 starts as Erase.
    DeviceEraseNVRDialog dialog(frame, kSectors, {"NVR2", "NVR9"});
    EXPECT_EQ(dialog.GetName(), "DeviceEraseNVRDialogBase");
    EXPECT_EQ(dialog.GetTitle(), "Select Sector");
    EXPECT_NE(wxPersistenceManager::Get().Find(&dialog), nullptr);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Sector Name=Sector Address", "NVR0=No erase",
                                                      "NVR10=No erase", "NVR2=Erase"}));
}

TEST(DeviceEraseNVRDialog, ChosenListAfterTheUsersChoices)
{
    struct Case {
        const char* what;
        std::vector<wxString> chosen;
        std::vector<std::pair<const char*, wxVariant>> changes;
        std::vector<wxString> expected;
    };
    // The first case traced: NVR10, NVR2 becomes NVR2, then NVR2, NVR10, then NVR2, NVR10, NVR0,
    // then NVR10, NVR0, and ends as NVR10, NVR0, NVR2. The heading row is free text and compared
    // by case, so "erase" counts as not erasing.
    const Case cases[] = {
        {"Erase, No erase, Erase leaves the sector once, at the end",
         {"NVR10", "NVR2"},
         {{"NVR10", wxVariant(0L)},
          {"NVR10", wxVariant(1L)},
          {"NVR0", wxVariant(1L)},
          {"NVR2", wxVariant(0L)},
          {"NVR2", wxVariant(1L)}},
         {"NVR10", "NVR0", "NVR2"}},
        {"No erase removes a chosen sector", {"NVR0", "NVR2"}, {{"NVR0", wxVariant(0L)}}, {"NVR2"}},
        {"a chosen name the device lacks stays",
         {"NVR9"},
         {{"NVR0", wxVariant(1L)}},
         {"NVR9", "NVR0"}},
        {"untouched, the list comes back as it was", {"NVR2", "NVR0"}, {}, {"NVR2", "NVR0"}},
        {"the heading row typed as Erase adds its name",
         {},
         {{"Sector Name", wxVariant("Erase")}},
         {"Sector Name"}},
        {"the heading row typed otherwise removes it again",
         {"Sector Name"},
         {{"Sector Name", wxVariant("erase")}},
         {}},
    };
    MainFrame* frame = MainFrame::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceEraseNVRDialog dialog(frame, kSectors, c.chosen);
        // Runs inside ShowModalDialog below, so the script object must outlive that call; its
        // destructor then puts the former modal function back.
        ModalScript script([&](wxDialog& shown) {
            for (const auto& change : c.changes)
                Set(shown, change.first, change.second);
            ClickButton(shown, "m_buttonOK");
        });
        // The script sets the return code to 0 before the click, so wxID_OK can only come from the
        // button's handling.
        EXPECT_EQ(frame->ShowModalDialog(dialog), wxID_OK);
        EXPECT_EQ(dialog.GetChosenSectors(), c.expected);
    }
}

TEST(DeviceEraseNVRDialog, CancelEndsWithTheCancelCode)
{
    MainFrame* frame = MainFrame::Instance();
    DeviceEraseNVRDialog dialog(frame, kSectors, {});
    ModalScript script([](wxDialog& shown) { ClickButton(shown, "m_buttonCancel"); });
    EXPECT_EQ(frame->ShowModalDialog(dialog), wxID_CANCEL);
}

TEST(DeviceEraseNVRDialog, WithoutSectorsOnlyTheHeadingRowIsShown)
{
    DeviceEraseNVRDialog dialog(MainFrame::Instance(), {}, {"NVR1"});
    EXPECT_EQ(Rows(dialog), std::vector<std::string>{"Sector Name=Sector Address"});
    // The chosen list does not depend on the rows: NVR1 comes back although no row stands for it.
    EXPECT_EQ(dialog.GetChosenSectors(), std::vector<wxString>{"NVR1"});
}

} // namespace
