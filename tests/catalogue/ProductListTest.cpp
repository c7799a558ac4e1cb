// Product lists against the family records they give.

#include "DeviceListFile.h"
#include "RecordText.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

struct ListCase {
    const char* what;
    std::string text;
    // The family and version, then each item as its file name, a colon and its names parted by
    // commas.
    std::string expected; // Render() of the list
};

// In the first row "XY123.dvc" among the values does not become a name of its item, and XY9, which
// lists no file, still shows as XY9.dvc.
const ListCase kCases[] = {
    {"a family with its items in file order",
     "[Device_Descriptions]\nVersion = 2.1\nFamily = QZ\n"
     "[Device_List]\nXY9 = XY9A\nXY123 = XY123A XY123B XY123.dvc\n",
     "family=QZ version=2.1 XY9.dvc:XY9A XY123.dvc:XY123A,XY123B"},
    {"names split at runs of spaces; tabs stay inside a name",
     "[Device_List]\nA =   N1    N2\tN3  \n", "family= version= A.dvc:N1,N2\tN3"},
    {"an item without names", "[Device_List]\nA =\n", "family= version= A.dvc:"},
    {"family keys match exactly", "[Device_Descriptions]\nfamily = QZ\nVERSION = 1\n",
     "family= version="},
    {"a duplicate stem is one item, the later names", "[Device_List]\nA = N1\nA = N2\n",
     "family= version= A.dvc:N2"},
    {"no INI at all", "\x01\x02 junk ]\n", "family= version="},
};

TEST(ProductList, TextsGiveTheirFamilies)
{
    const ScratchFolder scratch;
    for (const ListCase& row : kCases) {
        SCOPED_TRACE(row.what);
        // Each row overwrites the same file, so the list must be built after the write.
        const wxString path = scratch.Write("X_product_list.ini", row.text);
        const DeviceListFile file(path);
        // Holds for the junk row too: text that is no INI gives an empty list, not a failure.
        EXPECT_TRUE(file.IsOk());
        EXPECT_EQ(Render(file.GetList()), row.expected);
    }
}

TEST(ProductList, AMissingFileIsAnEmptyUsableList)
{
    const ScratchFolder scratch;
    const DeviceListFile file(scratch.PathOf("none_product_list.ini"));
    EXPECT_TRUE(file.IsOk());
    EXPECT_EQ(Render(file.GetList()), "family= version=");
    // Looking for a list must not create its file as a side effect.
    EXPECT_FALSE(wxFileExists(scratch.PathOf("none_product_list.ini")));
}

} // namespace
