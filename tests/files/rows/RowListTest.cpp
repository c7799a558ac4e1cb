// The row store: canonical rows as values, every other text kept as it came.

#include "rows/RowList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
    // The flag kept is true when at least one text of the row could not be rebuilt from its value.
    // A canonical address is 0x and eight upper-case digits, a canonical byte two upper-case
    // digits; anything else, an empty address included, has to be stored as text.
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
        // Appends the byte texts without separators, and kept ones as typed: the second row gives
        // "abCD".
        list->AppendByteTexts(i, joined);
        std::string expected;
        for (const ByteText& byte : lines[i].bytes)
            expected += byte.view();
        EXPECT_EQ(joined, expected);
    }
    EXPECT_EQ(list->Address(0), 0x08000000u);
    EXPECT_EQ(list->Values(0)[1], 0xA5);
    // Keeping is decided byte by byte: in the second row "ab" is kept, while its neighbour "CD" is
    // held as a value.
    EXPECT_TRUE(list->IsKeptByte(1, 0));
    EXPECT_FALSE(list->IsKeptByte(1, 1));
}

TEST(RowList, EqualOnlyWhenEveryTextIs)
{
    const SharedRows upper{Line("0x00000000", {"AB"})};
    EXPECT_EQ(upper, SharedRows{Line("0x00000000", {"AB"})});
    EXPECT_NE(upper, SharedRows{Line("0x00000000", {"ab"})}) << "a typed \"ab\" is not \"AB\"";
    // Both addresses mean 0, yet the rows differ, because equality goes by text.
    EXPECT_NE(upper, SharedRows{Line("0", {"AB"})});
    EXPECT_NE(upper, SharedRows{Line("0x00000000", {"AB", "00"})});
    // A further row without bytes still counts, so lists with the same byte data can be unequal.
    const SharedRows longer{Line("0x00000000", {"AB"}), Line("0x00000001", {})};
    EXPECT_NE(upper, longer);
    EXPECT_EQ(SharedRows(), SharedRows(std::vector<ShapeData>{}));
}

TEST(RowList, JoinedTextsAreCutIntoPairs)
{
    RowListBuilder builder;
    // Seven digits give three pairs and a last byte of one digit, which stays "2" and is not
    // padded to "02".
    builder.AddTextRow("0x00000100", "00a1FF2");
    const SharedRows rows = builder.Build();
    EXPECT_EQ(rows[0], Line("0x00000100", {"00", "a1", "FF", "2"}));
}

TEST(RowList, BinaryBytesAreCutIntoRowsInPlace)
{
    RowListBuilder builder;
    // The caller fills the builder's own storage through this pointer, and does so before the next
    // call on the builder.
    uint8_t* bytes = builder.AppendRawBytes(40);
    for (uint8_t i = 0; i < 40; ++i)
        bytes[i] = i;
    // Cuts 4 of the 40 bytes off the end, which leaves 36: rows of 16, 16 and 4 from 0x100.
    // Trimming has to come before the rows are laid over the bytes.
    builder.TrimRawBytes(4);
    builder.AddRowsOverRawBytes(0x100, 16);
    ASSERT_EQ(builder.LastRowLength(), 4u);
    // Removes the 4-byte row along with its bytes, so ByteCount falls from 36 to 32 and the last
    // value left is 31.
    builder.DropLastRow();
    const SharedRows rows = builder.Build();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows->Address(1), 0x110u);
    EXPECT_EQ(rows->Values(1)[15], 31);
    EXPECT_EQ(rows->ByteCount(), 32u);
}

// Rows of one length that follow one another share a run; a gap, another
// length or a step back starts the next. Every row must come back from
// whichever run holds it, whichever way the list was built, and dropping the
// last row must leave the rows before it.
TEST(RowList, RowsComeBackFromTheRunsThatHoldThem)
{
    // The number of runs follows from address + length == next address with an equal length. In
    // the wrap case 0xFFFFFFF0 + 16 would be 0 in 32 bits, but the row at 0 must still open a
    // second run. Two empty rows at 0x10 continue each other, since 0x10 + 0 is 0x10, and the
    // 16-byte row there starts a new run by its length.
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, size_t>> rows; // address and length
        size_t runs;
    } cases[] = {
        {"a contiguous image and its short last row",
         {{0x100, 16}, {0x110, 16}, {0x120, 16}, {0x130, 4}},
         2},
        {"a gap starts a run", {{0x100, 16}, {0x110, 16}, {0x200, 16}, {0x210, 16}}, 2},
        {"another length starts a run", {{0, 16}, {16, 32}, {48, 32}, {80, 16}, {96, 16}}, 3},
        {"a step back starts a run", {{0x100, 16}, {0x0F0, 16}, {0x0E0, 16}}, 3},
        {"overlapping rows", {{0x100, 16}, {0x108, 16}}, 2},
        {"empty rows at one address", {{0x10, 0}, {0x10, 0}, {0x10, 16}, {0x20, 16}}, 2},
        {"no run wraps past the top of the address space",
         {{0xFFFFFFE0, 16}, {0xFFFFFFF0, 16}, {0, 16}},
         2},
        {"every row a run of its own", {{0, 1}, {2, 1}, {4, 1}, {6, 2}}, 4},
        {"one-row runs between longer ones",
         {{0, 16}, {16, 16}, {0x100, 8}, {0x200, 4}, {0x300, 16}, {0x310, 16}, {0x320, 16}},
         4},
    };
    // Each case builds the same rows in three ways, from values, from text lines and by adopting
    // ready arrays, and all three must compare equal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ShapeData> lines;
        std::vector<uint8_t> bytes;
        std::vector<RowList::Entry> entries;
        RowListBuilder byValue;
        for (const auto& [address, length] : c.rows) {
            ShapeData& line = lines.emplace_back();
            line.address = FormatAddressText(address);
            // An index and not a pointer, because push_back can move the storage; the pointer for
            // AddRow is taken after the row's bytes are complete.
            const size_t begin = bytes.size();
            for (size_t i = 0; i < length; ++i) {
                bytes.push_back(static_cast<uint8_t>(bytes.size() * 7));
                line.bytes.push_back(ByteText::FromByte(bytes.back()));
            }
            byValue.AddRow(address, bytes.data() + begin, length);
            // An entry holds the row's address and the offset where its bytes end, so a row begins
            // where the one before it ended. Rows of 16, 16 and 4 bytes give ends 16, 32 and 36.
            entries.push_back({address, static_cast<uint32_t>(bytes.size())});
        }
        RowListBuilder adopted;
        adopted.Adopt(std::vector<uint8_t>(bytes), std::move(entries));
        const SharedRows byText(lines);
        const SharedRows list = byValue.Build();
        EXPECT_EQ(list, lines);
        EXPECT_EQ(list, byText);
        EXPECT_EQ(list, SharedRows(adopted.Build()));
        EXPECT_EQ(list->RunCount(), c.runs);
        EXPECT_EQ(byText->RunCount(), c.runs);
        size_t begin = 0;
        for (size_t row = 0; row < c.rows.size(); ++row) {
            const auto& [address, length] = c.rows[row];
            EXPECT_EQ(list->Address(row), address) << "row " << row;
            ASSERT_EQ(list->Length(row), length) << "row " << row;
            // Values of all rows lie in one array in row order, across run borders too, so a row's
            // pointer is the first row's plus the lengths before it.
            EXPECT_EQ(list->Values(row), list->Values(0) + begin) << "row " << row;
            begin += length;
        }
        // Spans read every row as the row itself does, none beyond its run.
        size_t spans = 0;
        // Steps from span to span, counting them as it goes.
        for (size_t row = 0; row < list.size(); ++spans) {
            const RowList::RowSpan span = list->PlainSpanFrom(row);
            // Also guards the loop: a span of 0 rows would leave row unchanged and never end it.
            ASSERT_GE(span.rows, 1u) << "row " << row;
            for (size_t inside = row; inside < row + span.rows; ++inside) {
                EXPECT_EQ(list->Length(inside), span.length) << "row " << inside;
                EXPECT_EQ(list->Values(inside), span.bytes + (inside - row) * span.length)
                    << "row " << inside;
            }
            row += span.rows;
        }
        // These rows hold no kept texts, so nothing but the end of a run ends a span, and both
        // counts agree.
        EXPECT_EQ(spans, c.runs);
        EXPECT_EQ(list->PlainSpanFrom(list.size()).rows, 0u);

        RowListBuilder shortened;
        for (const ShapeData& line : lines)
            shortened.AddRow(line);
        // In some cases the last row is a run by itself, such as the 4-byte row of the first case,
        // and then the whole run has to go; in others the run just gets shorter.
        shortened.DropLastRow();
        // Needs at least one line; each case has two or more.
        const std::vector<ShapeData> before(lines.begin(), lines.end() - 1);
        EXPECT_EQ(SharedRows(shortened.Build()), before);
    }
}

// Texts that are not canonical belong to their row whichever run holds it,
// and a row with such texts continues a run like any other.
TEST(RowList, KeptTextsInsideARun)
{
    // The first three rows are 2 bytes each at 0, 2 and 4 and form one run, though the second and
    // third hold kept bytes. The last row has a kept address, so its numeric address is 0 and not
    // 4, which makes the second run.
    const std::vector<ShapeData> lines{Line("0x00000000", {"00", "01"}),
                                       Line("0x00000002", {"0a", "03"}),
                                       Line("0x00000004", {"04", "5"}), Line("4", {"06", "07"})};
    const SharedRows list(lines);
    EXPECT_EQ(list, lines);
    EXPECT_EQ(list->RunCount(), 2u) << "the kept address holds 0, which continues nothing";
    EXPECT_TRUE(list->IsKeptByte(1, 0));
    EXPECT_FALSE(list->IsKeptByte(1, 1));
    EXPECT_TRUE(list->IsKeptByte(2, 1));
    EXPECT_FALSE(list->HasKeptTexts(0));
    EXPECT_EQ(list->PlainSpanFrom(0).rows, 1u) << "a span ends before a row with kept texts";
    // Starting on a row with kept texts gives an empty span, so a caller has to handle such a row
    // by its texts before it moves on.
    EXPECT_EQ(list->PlainSpanFrom(1).rows, 0u);
    EXPECT_EQ(list->PlainSpanFrom(3).rows, 0u);
    // Differs from the list in one letter, "0A" for "0a", and that alone must make it unequal.
    EXPECT_NE(list, SharedRows({Line("0x00000000", {"00", "01"}), Line("0x00000002", {"0A", "03"}),
                                Line("0x00000004", {"04", "5"}), Line("4", {"06", "07"})}));
}

TEST(RowList, CopiesShareOneList)
{
    RowListBuilder builder;
    const uint8_t bytes[] = {1, 2, 3};
    builder.AddRow(0x08000000, bytes, sizeof bytes);
    const SharedRows first = builder.Build();
    const SharedRows copy = first; // NOLINT(performance-unnecessary-copy-initialization)
    // Equal pointers mean that the copy refers to the same rows and no row data was duplicated.
    EXPECT_EQ(copy.Pointer(), first.Pointer());
}

} // namespace
