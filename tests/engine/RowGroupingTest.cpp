// Grouping data rows into command blocks of at most 64 bytes.

#include "HexText.h"
#include "RowGrouping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ShapeData Row(const std::string& address, size_t count, uint8_t first = 0)
{
    ShapeData row;
    row.address = address;
    for (size_t i = 0; i < count; ++i)
        row.bytes.push_back(ByteText::FromByte(static_cast<uint8_t>(first + i)));
    return row;
}

// Every block the rows give, in sending order.
std::vector<DataBlock> GroupRows(const SharedRows& rows)
{
    std::vector<DataBlock> blocks;
    RowBlocks grouping(*rows);
    for (DataBlock block; grouping.Next(block);)
        blocks.push_back(block);
    return blocks;
}

struct Expected {
    std::string address;
    size_t count;
};

TEST(RowGrouping, Table)
{
    struct Case {
        const char* what;
        std::vector<ShapeData> rows;
        std::vector<Expected> blocks;
    };
    const Case cases[] = {
        {"no rows, no blocks", {}, {}},
        {"four contiguous full rows travel as one block",
         {Row("0x00000000", 16), Row("0x00000010", 16), Row("0x00000020", 16),
          Row("0x00000030", 16)},
         {{"0x00000000", 64}}},
        {"a fifth contiguous row starts a block at 40, lower case without prefix",
         {Row("0x00000000", 16), Row("0x00000010", 16), Row("0x00000020", 16),
          Row("0x00000030", 16), Row("0x00000040", 16)},
         {{"0x00000000", 64}, {"40", 16}}},
        {"continuation addresses are lower-case hexadecimal",
         {Row("0x080000A0", 16), Row("0x080000B0", 16), Row("0x080000C0", 16),
          Row("0x080000D0", 16), Row("0x080000E0", 16)},
         {{"0x080000A0", 64}, {"80000e0", 16}}},
        {"a gap ends a block",
         {Row("0x00000000", 16), Row("0x00000020", 16)},
         {{"0x00000000", 16}, {"0x00000020", 16}}},
        {"a short row ends its block even when the next row is contiguous",
         {Row("0x00000000", 8), Row("0x00000008", 16)},
         {{"0x00000000", 8}, {"0x00000008", 16}}},
        {"a long row is its own block",
         {Row("0x00000000", 32), Row("0x00000020", 16)},
         {{"0x00000000", 32}, {"0x00000020", 16}}},
        {"a full row followed by a contiguous long row gives one 48-byte block",
         {Row("0x00000000", 16), Row("0x00000010", 32)},
         {{"0x00000000", 48}}},
        {"a row past 64 bytes is cut at exactly 64",
         {Row("0x00000000", 16), Row("0x00000010", 16), Row("0x00000020", 16),
          Row("0x00000030", 32)},
         {{"0x00000000", 64}, {"40", 16}}},
        {"a 100-byte row is cut into 64 and 36",
         {Row("0x00000100", 100)},
         {{"0x00000100", 64}, {"140", 36}}},
        {"an address without prefix is read as hexadecimal",
         {Row("10", 16), Row("20", 16)},
         {{"10", 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DataBlock> blocks = GroupRows(c.rows);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].address, c.blocks[i].address) << "block " << i;
            EXPECT_EQ(blocks[i].length, c.blocks[i].count) << "block " << i;
        }
    }
}

TEST(RowGrouping, KeepsTheBytesInOrderAcrossBlocks)
{
    std::vector<ShapeData> rows;
    for (uint32_t i = 0; i < 6; ++i)
        rows.push_back(Row(FormatAddressText(i * 16), 16, static_cast<uint8_t>(i * 16)));
    const std::vector<DataBlock> blocks = GroupRows(rows);
    ASSERT_EQ(blocks.size(), 2u);
    size_t value = 0;
    for (const DataBlock& block : blocks)
        for (size_t i = 0; i < block.length; ++i)
            EXPECT_EQ(block.ByteTextAt(i), ByteText::FromByte(static_cast<uint8_t>(value++)));
    EXPECT_EQ(value, 96u);
}

} // namespace

namespace {

TEST(HexText, AddressesAreLimitedByValueNotByDigits)
{
    struct Case {
        const char* text;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"0x000000010", true, 0x10}, // nine digits, leading zeros
        {"000000000000FFFFFFFF", true, 0xFFFFFFFF},
        {"0x08000000", true, 0x08000000},
        {"0x100000000", false, 0}, // past 32 bits
        {"0x", false, 0},
        {"0x0G", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 0;
        EXPECT_EQ(ParseHexText(std::string_view(c.text), value), c.read);
        if (c.read) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
