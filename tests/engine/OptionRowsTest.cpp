// The option rows rebuilt from a device description, and the one reader of
// stored choice indexes.

#include "OptionRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how option rows are rebuilt from a device description and how a stored choice such as
// S:10 is read. Small helpers build the input: an option with a list of values, an option with a
// free value, and the rows that existed before. RebuildOptionRows takes names, addresses and order
// from the description and, when asked to keep, each value from the first old row of the same
// name. An index or text that cannot be used falls back to a default instead of failing.
DeviceOptions Choice(const char* name, const char* address, std::vector<uint32_t> values)
{
    DeviceOptions option;
    option.name = name;
    option.address = address;
    for (size_t i = 0; i < values.size(); ++i)
        option.labels.push_back(wxString::Format("choice %zu", i));
    // The move comes last, because the loop above reads the size of values to make one label per
    // value.
    option.values = std::move(values);
    return option;
}

// A free option takes a value of its own instead of an index into a list, yet it still has one
// label and one value, 0.
DeviceOptions FreeValue(const char* name, const char* address)
{
    DeviceOptions option;
    option.name = name;
    option.address = address;
    option.labels = {"value"};
    option.values = {0};
    option.freeValue = true;
    return option;
}

// A row as it was before the rebuild. Its address stays unset, since old rows are found by name.
ShapeData Stored(const char* name, const char* text, int32_t choice = 0, bool literal = false)
{
    ShapeData row;
    row.name = name;
    row.bytes = {ByteText(text)};
    row.choice = choice;
    row.literal = literal;
    return row;
}

// Eleven choices 0x10..0x1A, so that index 10 exists.
DeviceDescription Description()
{
    DeviceDescription description;
    description.options.push_back(
        Choice("BOOT_SEL", "0x08180002",
               {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A}));
    description.options.push_back(FreeValue("WATCHDOG", "0x08180004"));
    return description;
}

// Digits alone are decimal and anything else is tried as hexadecimal, so S:10 and S:A both mean
// 10. The letter before the colon does not matter, but the colon must be there.
TEST(ChoiceIndex, ReadsDecimalWhenAllDigitsAndHexadecimalOtherwise)
{
    struct Case {
        const char* text;
        // No value means unreadable, which a caller can tell apart from index 0.
        std::optional<uint32_t> index;
    };
    // S:1F is 1 * 16 + 15 = 31. S:9999999999 is too large for 32 bits and gives no value rather
    // than a wrapped one.
    const Case cases[] = {
        {"S:0", 0u},
        {"S:3", 3u},
        {"S:10", 10u},
        {"S:A", 10u},
        {"s:a", 10u},
        {"S:1F", 31u},
        {"S:0x1F", 31u},
        {"X:12", 12u},
        {"S:", std::nullopt},
        {"S:zz", std::nullopt},
        {"0x1F", std::nullopt},
        {"", std::nullopt},
        {"S:9999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadChoiceIndex(c.text), c.index);
    }
}

// With no old rows there is nothing to keep, so a choice starts at index 0 with that entry's value
// and a free option starts at 0x00.
TEST(OptionRows, RowsFollowTheDescriptionWithItsNamesAddressesAndKinds)
{
    const std::vector<ShapeData> rows = RebuildOptionRows(Description(), {}, true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "BOOT_SEL");
    EXPECT_EQ(rows[0].address, "0x08180002");
    EXPECT_FALSE(rows[0].literal);
    EXPECT_EQ(rows[0].choice, 0);
    EXPECT_EQ(rows[0].bytes, std::vector<ByteText>{"0x10"});
    EXPECT_EQ(rows[1].name, "WATCHDOG");
    EXPECT_EQ(rows[1].address, "0x08180004");
    EXPECT_TRUE(rows[1].literal);
    EXPECT_EQ(rows[1].bytes, std::vector<ByteText>{"0x00"});
}

// Each case checks both rows, so a value kept for one option cannot leak into the other unnoticed.
TEST(OptionRows, KeptValuesAndChoices)
{
    struct Case {
        const char* what;
        std::vector<ShapeData> old;
        bool keep;
        int32_t choice; // BOOT_SEL's index afterwards
        const char* choiceText;
        const char* freeText; // WATCHDOG's value afterwards
    };
    // BOOT_SEL's value is 0x10 plus its index, so S:10 gives 0x1A. Read as hexadecimal it would be
    // 16, past the eleven choices, and end at 0x10. A read-back value is searched in the list
    // instead: 0x15 is found at index 5.
    const Case cases[] = {
        {"saved as S:10 reloads as 10", {Stored("BOOT_SEL", "S:10")}, true, 10, "0x1A", "0x00"},
        {"S:A is index 10", {Stored("BOOT_SEL", "S:A")}, true, 10, "0x1A", "0x00"},
        {"S:3 is index 3", {Stored("BOOT_SEL", "S:3")}, true, 3, "0x13", "0x00"},
        {"an index past the values falls back to 0",
         {Stored("BOOT_SEL", "S:11")},
         true,
         0,
         "0x10",
         "0x00"},
        {"an unreadable index falls back to 0",
         {Stored("BOOT_SEL", "S:zz")},
         true,
         0,
         "0x10",
         "0x00"},
        {"a byte text without ':' keeps the row's index",
         {Stored("BOOT_SEL", "0x12", 2)},
         true,
         2,
         "0x12",
         "0x00"},
        {"a negative row index falls back to 0",
         {Stored("BOOT_SEL", "0x12", -4)},
         true,
         0,
         "0x10",
         "0x00"},
        {"a read-back value finds its choice",
         {Stored("BOOT_SEL", "0x15", kChoiceFromValue)},
         true,
         5,
         "0x15",
         "0x00"},
        {"a read-back value that is no choice gives index 1",
         {Stored("BOOT_SEL", "0x55", kChoiceFromValue)},
         true,
         1,
         "0x11",
         "0x00"},
        {"a free value is kept", {Stored("WATCHDOG", "0x1F", 0, true)}, true, 0, "0x10", "0x1F"},
        {"a free value keeps its low byte",
         {Stored("WATCHDOG", "0x1FF", 0, true)},
         true,
         0,
         "0x10",
         "0xFF"},
        {"a free value stored as a choice reads as 0",
         {Stored("WATCHDOG", "S:1")},
         true,
         0,
         "0x10",
         "0x00"},
        {"the first row of a name counts",
         {Stored("BOOT_SEL", "S:2"), Stored("BOOT_SEL", "S:4")},
         true,
         2,
         "0x12",
         "0x00"},
        {"without keep everything starts over",
         {Stored("BOOT_SEL", "S:3"), Stored("WATCHDOG", "0x1F", 0, true)},
         false,
         0,
         "0x10",
         "0x00"},
        {"rows of options the device lacks are dropped",
         {Stored("OTHER", "S:3")},
         true,
         0,
         "0x10",
         "0x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ShapeData> rows = RebuildOptionRows(Description(), c.old, c.keep);
        // A wrong count stops here, as the indexing below would reach past the end.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].choice, c.choice);
        EXPECT_EQ(rows[0].bytes, std::vector<ByteText>{c.choiceText});
        EXPECT_EQ(rows[1].bytes, std::vector<ByteText>{c.freeText});
    }
}

// Three values allow 0 to 2, so 3 and -1 both become 0. An empty list gives 0 as well, so the
// result alone does not prove that a value exists at that index.
TEST(OptionRows, ChoiceIndexWithinTheOptionsValues)
{
    const DeviceOptions option = Choice("X", "0", {1, 2, 3});
    EXPECT_EQ(ChoiceIndexWithin(option, 2), 2u);
    EXPECT_EQ(ChoiceIndexWithin(option, 3), 0u);
    EXPECT_EQ(ChoiceIndexWithin(option, -1), 0u);
    EXPECT_EQ(ChoiceIndexWithin(Choice("Y", "0", {}), 0), 0u);
}

// An old row cannot bring back an option that the description does not have.
TEST(OptionRows, ADeviceWithoutOptionsHasNoRows)
{
    EXPECT_TRUE(RebuildOptionRows(DeviceDescription(), {Stored("BOOT_SEL", "S:1")}, true).empty());
}

} // namespace
