// Product lists and device descriptions with a line past the bound: the file
// is refused with a message naming it and the line, before the line is held in
// memory; a line at the bound is read.

#include "AppFileFactory.h"
#include "CatalogueFiles.h"
#include "FileContents.h"
#include "RecordText.h"
#include "ScratchFolder.h"
#include "catalogue/DeviceCatalogue.h"
#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"

#include <gtest/gtest.h>

namespace {

// Sized so that the whole line "device_name=" plus this name is exactly at the bound: with the
// 65536 bytes of the messages below, 65536 - 12 = 65524 letters. The line end is not counted.
const std::string kAtBound(kMaxTextLineBytes - std::string("device_name=").size(), 'N');
const std::string kPastBound = kAtBound + "N";

struct LongLineCase {
    const char* what;
    std::string text;
    size_t refusedLine; // 0: read
};

// "QZ1=" is 4 bytes, 8 fewer than "device_name=", and the eight X make up the difference: 4 +
// 65524 + 8 = 65536. In the CR LF row the long line is the third; counting CR and LF as separate
// ends would make it the fifth. The table is built from the two strings above, so it has to stay
// below them in this file.
const LongLineCase kListCases[] = {
    {"a device name at the bound is read",
     "[Device_Descriptions]\nFamily=QZ\n[Device_List]\nQZ1=" + kAtBound + "XXXXXXXX\n", 0},
    {"a device name past the bound refuses the list",
     "[Device_Descriptions]\nFamily=QZ\n[Device_List]\nQZ1=" + kPastBound + "XXXXXXXX\n", 4},
    {"CR LF counts as one line end", "[Device_List]\r\n\r\nQZ1=" + kPastBound + "XXXXXXXX\r\n", 3},
    {"a file of one long line without a line end", std::string(kMaxTextLineBytes + 1, 'x'), 1},
};

TEST(LongLines, AProductListWithALineTooLongIsRefused)
{
    const ScratchFolder scratch;
    for (const LongLineCase& row : kListCases) {
        SCOPED_TRACE(row.what);
        const wxString path = scratch.Write("QZ_product_list.ini", row.text);
        const DeviceListFile file(path);
        EXPECT_EQ(file.IsOk(), row.refusedLine == 0);
        if (row.refusedLine == 0) {
            EXPECT_EQ(file.GetErrorDetail(), "");
            ASSERT_EQ(file.GetList().items.size(), 1u);
            // The eight X belong to the name, which therefore arrives whole with 65524 + 8
            // characters, one per byte.
            EXPECT_EQ(file.GetList().items[0].names[0].length(), kAtBound.size() + 8);
        } else {
            EXPECT_EQ(file.GetErrorDetail(),
                      path + wxString::Format(" line %zu: the line is longer than 65536 bytes; "
                                              "the file is not read.",
                                              row.refusedLine));
            // No item with a cut-off name is left behind.
            EXPECT_TRUE(file.GetList().items.empty());
        }
    }
}

TEST(LongLines, ADescriptionWithALineTooLongIsRefusedAndEmpty)
{
    const ScratchFolder scratch;
    const struct {
        const char* what;
        std::string name;
        bool refused;
    } rows[] = {
        {"at the bound", kAtBound, false},
        {"past the bound", kPastBound, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const wxString path = scratch.WriteScrambled(
            "QZ/QZ1.dvc",
            "[Features_Core]\nchip_bit=8\ndevice_name=" + row.name + "\nflash_size=32-Kbyte\n");
        const DeviceConfigFile file(path);
        // A refused description still reports OK, where a refused list does not; the refusal shows
        // only in the error detail.
        EXPECT_TRUE(file.IsOk());
        if (row.refused) {
            EXPECT_EQ(file.GetErrorDetail(), path + " line 3: the line is longer than 65536 "
                                                    "bytes; the file is not read.");
            EXPECT_EQ(Render(file.GetDescription()), "");
        } else {
            EXPECT_EQ(file.GetErrorDetail(), "");
            EXPECT_EQ(file.GetDescription().core.deviceName.length(), row.name.size());
        }
    }
}

// A refused list or description would only be missing from the lists; the
// catalogue hands the refusals on, each once, for the log to say why.
TEST(LongLines, TheCatalogueHandsOnEveryRefusalOnce)
{
    const ScratchFolder scratch;
    scratch.Write("device/A_product_list.ini",
                  "[Device_Descriptions]\nFamily=QA\n[Device_List]\nQA1=" + kPastBound +
                      "XXXXXXXX\n");
    scratch.Write("device/B_product_list.ini",
                  "[Device_Descriptions]\nFamily=QB\n[Device_List]\nQB1=QB1\n");
    scratch.WriteScrambled("device/QB/QB1.dvc",
                           "[Features_Core]\nchip_bit=8\ndevice_name=" + kPastBound + "\n");
    AppFileFactory factory;
    DeviceCatalogue catalogue(scratch.PathOf("device/"), CatalogueFilesThrough(factory));
    // Both refusals arise in this one call: list A while the families are loaded, then QB1.dvc
    // when the device is made current. The checks below rely on that order.
    catalogue.Select("reload", "QB1");

    const std::vector<wxString> refusals = catalogue.TakeRefusals();
    // Indexing needs both entries, hence the ASSERT. Its message tests for an empty vector before
    // it reads refusals[0].
    ASSERT_EQ(refusals.size(), 2u) << (refusals.empty() ? wxString() : refusals[0]);
    const wxString why = ": the line is longer than 65536 bytes; the file is not read.";
    EXPECT_TRUE(refusals[0].EndsWith("/A_product_list.ini line 4" + why)) << refusals[0];
    EXPECT_TRUE(refusals[1].EndsWith("QB1.dvc line 3" + why)) << refusals[1];
    // Taking the refusals empties the store, so a second call has nothing to report.
    EXPECT_TRUE(catalogue.TakeRefusals().empty());
    // Only QB is left: a refused list adds no family, not even an empty one.
    EXPECT_EQ(catalogue.GetFamilies().size(), 1u);
}

} // namespace
