// The row store: canonical rows as values, every other text kept as it came.

#include "rows/RowList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ShapeData Line(const std::string& address, std::vector<ByteText> bytes)
{
    ShapeData line;
    line.address = address;
    line.bytes = std::move(bytes);
    return line;
}

TEST(RowList, TextsComeBackAsTheyWereGiven)
{
    const struct {
        const char* what;
        ShapeData line;
        bool kept;
    } rows[] = {
        {"canonical texts are held as values", Line("0x08000000", {"00", "A5", "FF"}), false},
        {"a lower-case byte is kept", Line("0x08000010", {"ab", "CD"}), true},
        {"an address without prefix is kept", Line("8000020", {"01"}), true},
        {"a lower-case address is kept", Line("0x0800abcd", {"01"}), true},
        {"a one-digit byte is kept", Line("0x08000030", {"1"}), true},
        {"a text that is not hexadecimal is kept", Line("zz", {"S:1", "G1"}), true},
        {"an empty address and no bytes", Line("", {}), true},
    };
    std::vector<ShapeData> lines;
    for (const auto& row : rows)
        lines.push_back(row.line);
    const SharedRows list(lines);
    ASSERT_EQ(list.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(list[i], lines[i]);
        EXPECT_EQ(list->HasKeptTexts(i), rows[i].kept);
        std::string joined;
        list->AppendByteTexts(i, joined);
        std::string expected;
        for (const ByteText& byte : lines[i].bytes)
            expected += byte.view();
        EXPECT_EQ(joined, expected);
    }
    EXPECT_EQ(list->Address(0), 0x08000000u);
    EXPECT_EQ(list->Values(0)[1], 0xA5);
    EXPECT_TRUE(list->IsKeptByte(1, 0));
    EXPECT_FALSE(list->IsKeptByte(1, 1));
}

TEST(RowList, EqualOnlyWhenEveryTextIs)
{
    const SharedRows upper{Line("0x00000000", {"AB"})};
    EXPECT_EQ(upper, SharedRows{Line("0x00000000", {"AB"})});
    EXPECT_NE(upper, SharedRows{Line("0x00000000", {"ab"})}) << "a typed \"ab\" is not \"AB\"";
    EXPECT_NE(upper, SharedRows{Line("0", {"AB"})});
    EXPECT_NE(upper, SharedRows{Line("0x00000000", {"AB", "00"})});
    const SharedRows longer{Line("0x00000000", {"AB"}), Line("0x00000001", {})};
    EXPECT_NE(upper, longer);
    EXPECT_EQ(SharedRows(), SharedRows(std::vector<ShapeData>{}));
}

TEST(RowList, JoinedTextsAreCutIntoPairs)
{
    RowListBuilder builder;
    builder.AddTextRow("0x00000100", "00a1FF2");
    const SharedRows rows = builder.Build();
    EXPECT_EQ(rows[0], Line("0x00000100", {"00", "a1", "FF", "2"}));
}

TEST(RowList, BinaryBytesAreCutIntoRowsInPlace)
{
    RowListBuilder builder;
    uint8_t* bytes = builder.AppendRawBytes(40);
    for (uint8_t i = 0; i < 40; ++i)
        bytes[i] = i;
    builder.TrimRawBytes(4);
    builder.AddRowsOverRawBytes(0x100, 16);
    ASSERT_EQ(builder.LastRowLength(), 4u);
    builder.DropLastRow();
    const SharedRows rows = builder.Build();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows->Address(1), 0x110u);
    EXPECT_EQ(rows->Values(1)[15], 31);
    EXPECT_EQ(rows->ByteCount(), 32u);
}

TEST(RowList, CopiesShareOneList)
{
    RowListBuilder builder;
    const uint8_t bytes[] = {1, 2, 3};
    builder.AddRow(0x08000000, bytes, sizeof bytes);
    const SharedRows first = builder.Build();
    const SharedRows copy = first; // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.Pointer(), first.Pointer());
}

} // namespace
