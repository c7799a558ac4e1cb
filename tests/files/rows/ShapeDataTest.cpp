// Data lines and their byte texts.

#include "rows/ShapeData.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pins down the small values behind a data line: a byte text stored inside its own object, the
// fixed-width address text, and the equality of ShapeData, which holds both kinds of text. The
// ByteText tests cover conversion, comparison and the capacity limit. The equality test changes
// one filled line in one way at a time.
TEST(ByteText, HoldsShortTextsInline)
{
    static_assert(sizeof(ByteText) == ByteText::kCapacity + 1,
                  "the text lives inline, with its terminator");
    EXPECT_STREQ(ByteText::FromByte(0x00).c_str(), "00");
    EXPECT_STREQ(ByteText::FromByte(0x3F).c_str(), "3F");
    EXPECT_STREQ(ByteText::FromByte(0xFF).c_str(), "FF");
    EXPECT_EQ(ByteText("A").size(), 1u);
    EXPECT_EQ(ByteText("A").str(), "A");
    EXPECT_TRUE(ByteText().empty());
    EXPECT_EQ(ByteText("3F"), ByteText::FromByte(0x3F));
    // Texts compare character by character, so the same byte value in lower case is a different
    // text.
    EXPECT_NE(ByteText("3f"), ByteText::FromByte(0x3F));
    EXPECT_NE(ByteText("3"), ByteText("30"));
}

TEST(ByteText, FitsSaysWhatCanBeHeld)
{
    EXPECT_TRUE(ByteText::Fits("AB"));
    EXPECT_TRUE(ByteText::Fits(""));
    // The terminator has a byte of its own beyond kCapacity, so a text of exactly kCapacity
    // characters still fits.
    EXPECT_TRUE(ByteText::Fits(std::string(ByteText::kCapacity, 'A')));
    EXPECT_FALSE(ByteText::Fits(std::string(ByteText::kCapacity + 1, 'A')));
}

TEST(FormatAddressText, IsEightUpperCaseDigits)
{
    EXPECT_EQ(FormatAddressText(0), "0x00000000");
    EXPECT_EQ(FormatAddressText(0x08000ABC), "0x08000ABC");
    EXPECT_EQ(FormatAddressText(0xFFFFFFFF), "0xFFFFFFFF");
}

TEST(ShapeData, EqualOnlyWhenAllSixMembersAre)
{
    ShapeData base;
    base.name = "OPT";
    base.address = "0x00004800";
    base.bytes = {"AA", "55"};
    base.number = 3;
    base.literal = true;
    base.choice = 1;

    // One way to make a line differ. A comparison that left out a member would fail under the name
    // of that member's row.
    struct Row {
        const char* what;
        std::function<void(ShapeData&)> change;
    };
    const std::vector<Row> rows = {
        {"name", [](ShapeData& line) { line.name = "OPT2"; }},
        {"address", [](ShapeData& line) { line.address = "0x00004801"; }},
        {"a byte text", [](ShapeData& line) { line.bytes[1] = "56"; }},
        {"one byte more", [](ShapeData& line) { line.bytes.push_back("00"); }},
        {"one byte less", [](ShapeData& line) { line.bytes.pop_back(); }},
        {"number", [](ShapeData& line) { line.number = 4; }},
        {"literal flag", [](ShapeData& line) { line.literal = false; }},
        {"choice", [](ShapeData& line) { line.choice = 0; }},
    };
    EXPECT_EQ(base, ShapeData(base));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a fresh copy; otherwise an earlier change would keep the lines
        // unequal and hide a member that is not compared.
        ShapeData changed = base;
        row.change(changed);
        EXPECT_NE(base, changed);
        EXPECT_FALSE(base == changed);
    }
}

} // namespace
