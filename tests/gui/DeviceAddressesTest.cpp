// Where the chosen device's memories lie, on the Home page, and the labels of
// data rows at the bottom of the address space.

#include "DialogDriver.h"
#include "ProgramManager.h"
#include "WindowSnapshot.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

namespace {

using namespace std::chrono_literals;

class DeviceAddressesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
    }

    // ChooseInCombo wants an index, so the name is looked up first, with case respected. A name
    // not in the list fails here and leaves the selection alone.
    void ChooseDevice(const wxString& name)
    {
        auto* combo = FindIn<wxComboBox>(*m_frame, "m_comboBoxDevice");
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindString(name, true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        ChooseInCombo(*m_frame, "m_comboBoxDevice", index);
    }

    // A label that does not exist gives a readable mismatch in the comparison, and no null pointer
    // is followed.
    wxString Shown(const char* name)
    {
        auto* text = FindIn<wxStaticText>(*m_frame, name);
        return text ? text->GetLabel() : wxString("(missing)");
    }

    MainFrame* m_frame = nullptr;
};

TEST_F(DeviceAddressesTest, HomePageShowsTheChosenDevicesMemoryAreas)
{
    struct Case {
        const char* device;
        const char* flashAddress;
        const char* eepromAddress;
        const char* eepromSize;
    };
    // Two devices in a row show that the second replaces the values of the first, and the second
    // has its Flash at zero, which must appear as an address and not as an empty field.
    const Case cases[] = {
        {"QZ8N16", "0x08000000", "0x08100000", "2048"},
        {"MR3264", "0x00000000", "0x00400000", "2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ChooseDevice(c.device);
        EXPECT_EQ(Shown("m_staticTextDeviceValue"), c.device);
        EXPECT_EQ(Shown("m_staticTextFlashAddressValue"), c.flashAddress);
        EXPECT_EQ(Shown("m_staticTextEepromAddressValue"), c.eepromAddress);
        EXPECT_EQ(Shown("m_staticTextEepromSizeValue"), c.eepromSize);
        // The Flash size is compared with the loaded description, so this line holds for whichever
        // device is chosen.
        EXPECT_EQ(Shown("m_staticTextFlashSizeValue"),
                  m_frame->Manager().CurrentDeviceDescription().core.flashSize);
        EXPECT_EQ(Shown("m_staticTextFlashAddress"), "Flash Address:");
        EXPECT_EQ(Shown("m_staticTextEepromAddress"), "EEPROM Address:");
        EXPECT_EQ(Shown("m_staticTextEepromSize"), "EEPROM Size:");
        SaveWindowPicture(*m_frame, wxString("home-") + c.device);
    }
}

// One Intel HEX data record of `count` bytes of `value` at `address`.
std::string HexRecord(uint16_t address, int count, uint8_t value)
{
    // The sum takes in the count and both halves of the address; the record type is 00 and adds
    // nothing.
    unsigned sum = unsigned(count) + (address >> 8) + (address & 0xFF);
    std::string record = wxString::Format(":%02X%04X00", count, address).ToStdString();
    for (int i = 0; i < count; ++i) {
        record += wxString::Format("%02X", value).ToStdString();
        sum += value;
    }
    // The check byte brings the whole sum to a multiple of 256. For sixteen bytes 22 at 0x0010: 10
    // + 00 + 10 + 220 is 240 in hexadecimal, the low byte is 40, and C0 is written. The outer mask
    // turns 0x100 into 00 when the low byte is already zero.
    return record + wxString::Format("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF).ToStdString();
}

TEST_F(DeviceAddressesTest, AnImageAtAddressZeroIsLabelledFromZeroUnderADeviceElsewhere)
{
    ChooseDevice("QZ8N16"); // Flash at 0x08000000
    // CreateTempFileName also creates the file it names, so there are two files to remove at the
    // end, this one and the .hex beside it.
    const wxString scratch = wxFileName::CreateTempFileName("at-zero");
    const wxString path = scratch + ".hex";
    {
        // The inner block closes the file, and so flushes it, before the page is asked to load it.
        wxFFile file(path, "w");
        ASSERT_TRUE(file.IsOpened());
        file.Write(HexRecord(0x0000, 16, 0x11) + HexRecord(0x0010, 16, 0x22) + ":00000001FF\n");
    }
    const FileChooserFunction saved = m_frame->GetFileChooserFunction();
    m_frame->SetFileChooserFunction([&](const FileChoice&) { return path; });
    ClickButton(*m_frame, "m_buttonFlashFile");
    m_frame->SetFileChooserFunction(saved);

    auto* grid = FindIn<wxGrid>(*m_frame, "m_gridFlash");
    ASSERT_NE(grid, nullptr);
    // Checking the second row as well as the row count makes sure that the table holds this image
    // and not an earlier one.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return grid->GetNumberRows() == 2 && grid->GetCellValue(1, 0) == "22"; }, 20s));
    // The labels follow the addresses in the file, although the chosen device has its Flash at
    // 0x08000000.
    EXPECT_EQ(grid->GetRowLabelValue(0), "0x00000000");
    EXPECT_EQ(grid->GetRowLabelValue(1), "0x00000010");
    EXPECT_EQ(grid->GetCellValue(0, 15), "11");
    auto* book = FindIn<wxSimplebook>(*m_frame, "m_simpleBookProg");
    book->SetSelection(2);
    SaveWindowPicture(*m_frame, "data-at-zero");
    book->SetSelection(0);
    m_frame->Manager().Config().TargetFile.clear();
    wxRemoveFile(path);
    wxRemoveFile(scratch);
}

} // namespace
