// Product lists against the family records they give.

#include "RecordText.h"
#include "ScratchFolder.h"
#include "catalogue/DeviceListFile.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

struct ListCase {
    const char* what;
    std::string text;
    std::string expected; // Render() of the list
};

// The expected text is "family=... version=..." and then each item as its stem plus ".dvc", a
// colon and its names. In the first row XY9 stays ahead of XY123, so items are not sorted, and the
// piece "XY123.dvc", the item's own file name, is not taken as a name: three pieces give two
// names. A header without its closing bracket still opens its group, while a line without '=' adds
// nothing.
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
    // Plain text (ASCII, no escapes or quotes) is read directly; these rows
    // hold the INI rules that reading has to keep.
    {"names and groups match ignoring case: a name keeps its first spelling and place, the "
     "last value wins",
     "[device_list]\nB = N1\nA = N2\n[DEVICE_LIST]\nb = N3\n",
     "family= version= B.dvc:N3 A.dvc:N2"},
    {"CR LF, comments, entries before any header, a line without '=', a header without "
     "its bracket",
     "X = 1\r\n; c\r\n[Device_List]\r\n# c\r\nA = N1\r\njunk\r\n[Device_List\r\nB = N2\r\n",
     "family= version= A.dvc:N1 B.dvc:N2"},
    {"a value keeps its trailing blanks; a name piece is trimmed of tabs",
     "[Device_Descriptions]\nVersion = 2.1 \t\n[Device_List]\nA = \tN1 N2\t \n",
     "family= version=2.1 \t A.dvc:N1,N2"},
    // Text beyond the plain rules goes through the full INI reader.
    {"a quoted value and an escaped name", "[Device_List]\nA = \"N1 N2\"\nB\\=C = N3\n",
     "family= version= A.dvc:N1,N2 B=C.dvc:N3"},
    {"'!' marks an entry later lines cannot change", "[Device_List]\n!A = N1\nA = N2\n",
     "family= version= A.dvc:N1"},
    {"a name holding '/' reads no value", "[Device_List]\nA/B = N1\n", "family= version= A/B.dvc:"},
    {"UTF-8 text", "[Device_List]\nA = N\xc3\xa9\n", "family= version= A.dvc:N\xc3\xa9"},
};

TEST(ProductList, TextsGiveTheirFamilies)
{
    const ScratchFolder scratch;
    for (const ListCase& row : kCases) {
        SCOPED_TRACE(row.what);
        // Every row overwrites the same file, and the list is read by the constructor below, so no
        // row sees the text of another.
        const wxString path = scratch.Write("X_product_list.ini", row.text);
        const DeviceListFile file(path);
        // This holds for every row, the one without any INI text included: content that makes no
        // sense gives an empty list, not a failed one.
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
    // Looking for a list must not create it, or the next search of the folder would find an empty
    // product list.
    EXPECT_FALSE(wxFileExists(scratch.PathOf("none_product_list.ini")));
}

} // namespace
