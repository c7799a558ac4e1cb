// The table of image formats: the file choosers' filter built from it, and
// every extension naming exactly one format in any letter case.

#include "rows/ImageFormats.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ImageFormats, ChooserFilterKeepsTheHexAndBinaryTextAndAddsTheOtherFormats)
{
    // Relies on table order: Intel HEX and binary have to stay the first two entries, or this
    // slice picks other formats.
    const std::vector<ImageFormat> hexAndBinary(ImageFormats().begin(), ImageFormats().begin() + 2);
    EXPECT_EQ(ImageChooserFilter(hexAndBinary), "Program Files (*.hex;*.bin;)|*.hex;*.bin");
    EXPECT_EQ(ImageChooserFilter(),
              "Program Files (*.hex;*.bin;*.srec;*.s19;*.s28;*.s37;*.mot;*.elf;*.axf;*.out;)"
              "|*.hex;*.bin;*.srec;*.s19;*.s28;*.s37;*.mot;*.elf;*.axf;*.out");
}

TEST(ImageFormats, EachExtensionNamesOneFormatInAnyCase)
{
    // Shared across all formats, so an extension listed twice is caught both within one format and
    // between two.
    std::set<std::string> seen;
    for (const ImageFormat& format : ImageFormats()) {
        SCOPED_TRACE(format.name);
        std::vector<std::string> all = format.extensions;
        // Extensions from both lists must lead back to the same format, so they are checked as
        // one.
        all.insert(all.end(), format.alsoReads.begin(), format.alsoReads.end());
        for (const std::string& extension : all) {
            EXPECT_TRUE(seen.insert(extension).second) << extension << " named twice";
            // Compares addresses, not contents: the lookup must return the entry inside the table
            // itself, which is why the loop takes formats by reference and ImageFormats() has to
            // hand out the same table on each call.
            EXPECT_EQ(ImageFormatForExtension(extension), &format);
            EXPECT_EQ(ImageFormatForExtension(wxString(extension).Upper()), &format);
        }
    }
    EXPECT_EQ(ImageFormatForExtension("txt"), nullptr);
    EXPECT_EQ(ImageFormatForExtension(""), nullptr);
}

TEST(ImageFormats, SniffsKnowTheirOwnFirstBytesOnly)
{
    struct Row {
        const char* head;
        const char* format;
    };
    // The ELF head is split into two literals because a hexadecimal escape takes as many digits as
    // follow: in one piece, \x7F would swallow the E.
    const std::vector<Row> rows = {
        {":10000000", "Intel HEX"},
        {"S00F0000", "Motorola S-record"},
        {"S1130000", "Motorola S-record"},
        {"\x7F"
         "ELF\x01\x01",
         "ELF"},
        {"S4030000", nullptr},
        {":1000zz00", nullptr},
        {"Some text", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.head);
        // Collects the names of all formats that claim the head. Two claims give a joined name
        // that matches no expected one, and no claim leaves it empty, which stands for nullptr in
        // the table.
        std::string knownBy;
        for (const ImageFormat& format : ImageFormats())
            if (format.sniff != nullptr && format.sniff(row.head))
                knownBy += format.name;
        EXPECT_EQ(knownBy, row.format == nullptr ? "" : row.format);
    }
}

} // namespace
