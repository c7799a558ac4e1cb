// A chip's serial number as bytes, and those bytes merged into a job's rows.

#include "MergedRows.h"
#include "SerialNumberPlan.h"

#include <gtest/gtest.h>

namespace {

// Checks the two steps that put a serial number into a chip's data: turning a number into bytes of
// a fixed length, and laying bytes over the rows of an image. Both tests run a table of cases and
// share no state; the merge test uses its own four bytes instead of the first step's result. The
// conversion answers with an empty optional when the number needs more room than the length gives.
// The merge must return new rows and leave its input as it was, because the cases reuse one image.
TEST(SerialNumberBytesTest, EachFormatLaysTheNumberOutOrRefusesOneThatDoesNotFit)
{
    struct Case {
        const char* what;
        uint64_t value;
        // Counts bytes, which for the two text formats is the number of digits.
        unsigned length;
        SerialFormat format;
        std::optional<std::vector<uint8_t>> bytes;
    };
    using Bytes = std::vector<uint8_t>;
    // The limits come in pairs around the largest value that fits. Four binary bytes end at
    // 0xFFFFFFFF and four decimal digits at 9999, so 0x100000000 and 10000 are refused. Four
    // hexadecimal digits end at 0xFFFF, so 0x10000 is refused too.
    const Case cases[] = {
        {"little-endian", 0x12345678, 4, SerialFormat::LittleEndian, Bytes{0x78, 0x56, 0x34, 0x12}},
        {"big-endian, 8 bytes", 0x0102030405060708, 8, SerialFormat::BigEndian,
         Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
        {"decimal text, zero-padded", 42, 4, SerialFormat::AsciiDecimal, Bytes{'0', '0', '4', '2'}},
        {"hexadecimal text, upper-case", 0xBEEF, 8, SerialFormat::AsciiHex,
         Bytes{'0', '0', '0', '0', 'B', 'E', 'E', 'F'}},
        {"the largest 4-byte number", 0xFFFFFFFF, 4, SerialFormat::BigEndian,
         Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
        {"one past 4 bytes", 0x100000000, 4, SerialFormat::LittleEndian, std::nullopt},
        {"five decimal digits in four", 10000, 4, SerialFormat::AsciiDecimal, std::nullopt},
        {"the largest of four decimal digits", 9999, 4, SerialFormat::AsciiDecimal,
         Bytes{'9', '9', '9', '9'}},
        {"five hexadecimal digits in four", 0x10000, 4, SerialFormat::AsciiHex, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the optionals keeps a refusal apart from an empty list of bytes.
        EXPECT_EQ(c.bytes, SerialNumberBytes(c.value, c.length, c.format));
    }
}

TEST(MergedRowsTest, TheBytesReplaceImageBytesAndFillWhereNoRowIs)
{
    // Two full rows at 0x100 and 0x110, a gap, a row at 0x140.
    std::vector<uint8_t> first(16, 0x11), second(16, 0x22), third(16, 0x33);
    // The rows carry different fill values, so an expected byte tells which row it came from.
    RowListBuilder builder;
    builder.AddRow(0x100, first.data(), 16);
    builder.AddRow(0x110, second.data(), 16);
    builder.AddRow(0x140, third.data(), 16);
    const SharedRows image = builder.Build();

    struct Case {
        const char* what;
        uint32_t address;
        std::vector<ShapeData> expected;
    };
    const ShapeData rowAt100{"", "0x00000100", std::vector<ByteText>(16, "11")};
    const ShapeData rowAt140{"", "0x00000140", std::vector<ByteText>(16, "33")};
    // Sets the address and the bytes only; these are the two fields compared below.
    auto row = [](const char* address, std::vector<ByteText> bytes) {
        ShapeData shape;
        shape.address = address;
        shape.bytes = std::move(bytes);
        return shape;
    };
    // For address 0x11E the offset in the row at 0x110 is 14, so two bytes replace entries 14 and
    // 15 and the other two fall past the row's end, at 0x120.
    std::vector<ByteText> straddled(16, "22");
    straddled[14] = "A1";
    straddled[15] = "A2";
    // For address 0x104 the offset in the row at 0x100 is 4, so entries 4 to 7 change.
    std::vector<ByteText> inside(16, "11");
    inside[4] = "A1";
    inside[5] = "A2";
    inside[6] = "A3";
    inside[7] = "A4";
    // Bytes that fall where no row is form a row of their own, just as long as they are: two
    // entries at 0x120, four at 0x130 or 0x10. It is neither padded to 16 nor joined to a
    // neighbour, and it takes its place in address order.
    const Case cases[] = {
        {"inside a row",
         0x104,
         {row("0x00000100", inside), row("0x00000110", std::vector<ByteText>(16, "22")), rowAt140}},
        {"half in a row, half in the gap",
         0x11E,
         {rowAt100, row("0x00000110", straddled), row("0x00000120", {"A3", "A4"}), rowAt140}},
        {"in the gap",
         0x130,
         {rowAt100, row("0x00000110", std::vector<ByteText>(16, "22")),
          row("0x00000130", {"A1", "A2", "A3", "A4"}), rowAt140}},
        {"before every row",
         0x10,
         {row("0x00000010", {"A1", "A2", "A3", "A4"}), rowAt100,
          row("0x00000110", std::vector<ByteText>(16, "22")), rowAt140}},
    };
    const std::vector<uint8_t> serial = {0xA1, 0xA2, 0xA3, 0xA4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same image goes into each case. If a merge wrote into it, later cases would see the
        // serial bytes of earlier ones.
        const SharedRows merged = MergeBytesIntoRows(image, c.address, serial);
        const std::vector<ShapeData> lines = merged.ToLines();
        // Fatal, because the loop indexes the expected rows by the count of actual lines.
        ASSERT_EQ(c.expected.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(c.expected[i].address, lines[i].address) << i;
            EXPECT_EQ(c.expected[i].bytes, lines[i].bytes) << i;
        }
    }
    // The image's own rows are not changed.
    EXPECT_EQ(ByteText("11"), image[0].bytes[4]);
    // No image at all: the serial number is the only row.
    const std::vector<ShapeData> alone = MergeBytesIntoRows(SharedRows(), 0x20, serial).ToLines();
    // Guards the access to the first row below.
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ("0x00000020", alone[0].address);
}

} // namespace
