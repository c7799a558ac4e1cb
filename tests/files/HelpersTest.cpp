// The shared helpers: address and number texts, the checksum, the
// application directory.

#include "AppPaths.h"
#include "Crc16.h"
#include "NumberText.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/stdpaths.h>

#include <string>

namespace {

// Checks the helpers for address and number texts, the CRC-16 checksum and the application
// directory, mostly with tables of inputs and expected results. The parsing tests preset their
// outputs with marker values, because a rejected text must leave a number output untouched and an
// accepted address must leave the message untouched. The bitwise checksum is tied to known values
// first and then serves as the reference for the table version. The directory tests rely on a
// process-wide override, which has to be lifted again after use.
const char* const kFormatMessage = "Invalid Address format, Please use 0~9,a~f/A~F !";
const char* const kNotHexMessage = "Address is not hex digits";
const char* const kRangeMessage = "Invalid Address range! [0 - 0xffffffff] is expected.";

TEST(ValidateHexAddress, AcceptsBareHexDigitsUpTo32Bits)
{
    struct Row {
        const char* text;
        bool valid;
        const char* message; // null: the message stays untouched
    };
    // The rejected rows show three stages. A character that is no hex digit, even the x of a
    // prefix, gives the format message. An empty text or one beyond a signed 64-bit number gives
    // the not-hex message. A number that fits there but exceeds 32 bits, such as 100000000 (one
    // more than FFFFFFFF), gives the range message.
    const std::vector<Row> rows = {
        {"0", true, nullptr},
        {"FFFFFFFF", true, nullptr},
        {"ffffffff", true, nullptr},
        {"0000000000000000000012AB", true, nullptr}, // leading zeros do not count
        {"100000000", false, kRangeMessage},
        {"7FFFFFFFFFFFFFFF", false, kRangeMessage},
        {"8000000000000000", false, kNotHexMessage}, // more than a signed 64-bit number holds
        {"", false, kNotHexMessage},
        {"0x10", false, kFormatMessage},
        {" 10", false, kFormatMessage},
        {"12G4", false, kFormatMessage},
        {"-1", false, kFormatMessage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        wxString message = "untouched";
        EXPECT_EQ(ValidateHexAddress(row.text, message), row.valid);
        EXPECT_EQ(message, row.message != nullptr ? row.message : "untouched");
    }
}

TEST(ParseNumberText, ReadsTheNotationItsFormGives)
{
    struct Row {
        const char* text;
        bool valid;
        int64_t value;
        int notation;
    };
    // The prefix picks the notation: "017" is octal, 1 * 8 + 7 = 15, and "08" fails because 8 is
    // no octal digit. A lone "0" counts as octal too. Blanks are accepted around a number but not
    // inside it, and the values one past the signed 64-bit limit are refused, not wrapped.
    const std::vector<Row> rows = {
        {"0x1F", true, 31, kNotationHexadecimal},
        {"0XfF", true, 255, kNotationHexadecimal},
        {"017", true, 15, kNotationOctal},
        {"0", true, 0, kNotationOctal},
        {"  42  ", true, 42, kNotationDecimal},
        {"\t42\n", true, 42, kNotationDecimal},
        {"-42", true, -42, kNotationDecimal},
        {"+7", true, 7, kNotationDecimal},
        {"9223372036854775807", true, INT64_MAX, kNotationDecimal},
        {"-9223372036854775808", true, INT64_MIN, kNotationDecimal},
        {"0x7FFFFFFFFFFFFFFF", true, INT64_MAX, kNotationHexadecimal},
        {"9223372036854775808", false, 0, 0},
        {"0x8000000000000000", false, 0, 0},
        {"12b", false, 0, 0},
        {"08", false, 0, 0},
        {"0x", false, 0, 0},
        {"1 2", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // No row expects -99, so any write to the outputs shows.
        int64_t value = -99;
        int notation = -99;
        ASSERT_EQ(ParseNumberText(row.text, &value, &notation), row.valid);
        if (row.valid) {
            EXPECT_EQ(value, row.value);
            EXPECT_EQ(notation, row.notation);
        } else {
            // A refused text must leave both outputs alone; the zeros in the invalid rows are only
            // fillers and are not compared.
            EXPECT_EQ(value, -99);
            EXPECT_EQ(notation, -99);
        }
    }
}

TEST(ParseNumberText, OutputsMayBeLeftOut)
{
    // Null outputs are tried on the accepting path and on the refusing one.
    EXPECT_TRUE(ParseNumberText("0x10", nullptr, nullptr));
    EXPECT_FALSE(ParseNumberText("x", nullptr, nullptr));
}

TEST(UpdateCrc16, IsCrc16Modbus)
{
    struct Row {
        const char* what;
        std::string bytes;
        uint32_t start;
        uint32_t expected;
    };
    // The Modbus request contains zero bytes, so its string is built with an explicit length of 6;
    // without it the text would end after the second byte.
    const std::vector<Row> rows = {
        {"the check value over the digits 1 to 9", "123456789", 0xFFFF, 0x4B37},
        {"no bytes leave the checksum alone", "", 0xFFFF, 0xFFFF},
        {"a Modbus request (device 1, read 10 registers from 0)",
         std::string("\x01\x03\x00\x00\x00\x0A", 6), 0xFFFF, 0xCDC5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The checksum goes in as the start value and comes out as the result, so a copy is used.
        uint32_t checksum = row.start;
        UpdateCrc16(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size(), checksum);
        EXPECT_EQ(checksum, row.expected);
    }
}

TEST(UpdateCrc16, PiecesGiveTheSameChecksumAsTheWhole)
{
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    uint32_t checksum = 0xFFFF;
    // Split as 4 + 5 digits: the result of the first call is the start of the second, which works
    // only if the function applies no final step of its own.
    UpdateCrc16(digits, 4, checksum);
    UpdateCrc16(digits + 4, 5, checksum);
    EXPECT_EQ(checksum, 0x4B37u);
}

// The table version must give the bit version's value for every byte value
// from every kind of start, and for a long run of mixed bytes.
TEST(UpdateCrc16ByTable, EqualsTheBitVersion)
{
    for (uint32_t start : {0xFFFFu, 0x0000u, 0xA001u, 0x1234u}) {
        // A CRC step combines the byte with the low byte of the checksum, so 256 byte values from
        // one start cover every combination of the two.
        for (uint32_t value = 0; value < 256; ++value) {
            SCOPED_TRACE(testing::Message() << "start " << start << " byte " << value);
            const uint8_t byte = static_cast<uint8_t>(value);
            uint32_t bitwise = start;
            uint32_t tabled = start;
            UpdateCrc16(&byte, 1, bitwise);
            UpdateCrc16ByTable(&byte, 1, tabled);
            // An assertion that ends the test, so that a broken table does not report up to 1024
            // mismatches.
            ASSERT_EQ(tabled, bitwise);
        }
    }
    std::vector<uint8_t> mixed(100000);
    // index * 131 alone would repeat every 256 bytes; the shifted term adds one more after each
    // 128 bytes and so varies the pattern.
    for (size_t index = 0; index < mixed.size(); ++index)
        mixed[index] = static_cast<uint8_t>(index * 131u + (index >> 7));
    uint32_t bitwise = 0xFFFF;
    uint32_t tabled = 0xFFFF;
    UpdateCrc16(mixed.data(), mixed.size(), bitwise);
    UpdateCrc16ByTable(mixed.data(), mixed.size(), tabled);
    EXPECT_EQ(tabled, bitwise);
    // Ties the table version to the known check value directly, without going through the bit
    // version.
    uint32_t digits = 0xFFFF;
    UpdateCrc16ByTable(reinterpret_cast<const uint8_t*>("123456789"), 9, digits);
    EXPECT_EQ(digits, 0x4B37u);
}

TEST(AppDir, IsTheExecutablesFolderWithATrailingSeparator)
{
    struct Row {
        const char* what;
        wxString executable;
        wxString folder;
    };
    // The rows differ by platform because a backslash separates folders on Windows but is an
    // ordinary name character elsewhere.
    const std::vector<Row> rows = {
#ifdef __WINDOWS__
        {"backslashes become forward slashes", "C:\\Program Files\\Velk\\velkprog.exe",
         "C:/Program Files/Velk/"},
#else
        {"a plain folder", "/opt/velk/velkprog", "/opt/velk/"},
        {"a backslash is part of a folder name here", "/opt/odd\\name/velkprog", "/opt/odd\\name/"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(AppDirFromExecutable(row.executable), row.folder);
    }
    EXPECT_EQ(GetAppDir(), AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath()));
    EXPECT_TRUE(GetAppDir().EndsWith("/"));
}

TEST(AppDir, TestOverrideMovesEveryFolderAndCanBeUndone)
{
    const wxString executableFolder = GetAppDir();
    ScratchFolder scratch;
    // The final slash is cut off to show that the override puts it back: GetAppDir must equal
    // scratch.Path() again.
    const wxString withoutSlash = scratch.Path().BeforeLast('/');

    SetAppDirForTesting(withoutSlash);
    EXPECT_EQ(GetAppDir(), scratch.Path());
    // The scratch folder is writable and has no package marker, so the configurations stay beside
    // the program.
    EXPECT_EQ(GetConfigDir(), scratch.Path() + "app/config/");
    EXPECT_EQ(GetDeviceDir(), scratch.Path() + "app/device/");
    EXPECT_EQ(GetResourceDir(), scratch.Path() + "app/resource/");

    // An empty path lifts the override, and the folder of the executable is the answer again.
    SetAppDirForTesting(wxString());
    EXPECT_EQ(GetAppDir(), executableFolder);
}

} // namespace
