// Description texts against the records they give.

#include "RecordText.h"
#include "catalogue/DeviceConfigFile.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// One row of the table: a description text and the one-line rendering its record must give. A new
// reading rule is covered by adding a row, as the test loop walks the whole array.
struct DescriptionCase {
    const char* what;
    // A std::string, so that a row can hold a NUL byte. Such a literal needs the s suffix: without
    // it the conversion from const char* would end at the NUL and the bytes behind it would never
    // reach the reader.
    std::string text;
    // Empty core fields leave no trace here, so "" means that nothing was recognised. Options and
    // NVR sectors show up even when empty, as "option || []" and "NVR0=".
    std::string expected; // Render() of the description
};

// The option rows show two steps. Entries of both sections are paired by position and must have
// the same name there; the values are then read under opt_N, N being the position counted from 1.
// With opt_2 facing "other", position 2 gives no option. With x and opt_1 in both sections,
// position 1 reads opt_1 and gives A, while position 2 reads the absent opt_2 and gives "option ||
// []". Choice values are hexadecimal with or without 0x, so [1F] is 31; 0x123456789 does not fit
// 32 bits and gives 0 rather than its low digits.
const DescriptionCase kCases[] = {
    {"nothing at all", "", ""},
    {"every core key, each in its field",
     "[Features_Core]\ndevice_name=N\ndevice_id=I\ndevice_rid=R\ndevice_type=T\nflash_size=F\n"
     "flash_addr=0x100\neeprom_size=E\neeprom_addr=0x200\nmemory_type=nvr\ndevice_vdd=33\n"
     "chip_bit=8\n",
     "name=N id=I rid=R type=T flash=F flash_addr=0x100 eeprom=E eeprom_addr=0x200 vdd=33 bits=8 "
     "memory=nvr"},
    {"kilobytes become bytes", "[Features_Core]\nflash_size = 64-Kbyte\n", "flash=65536"},
    {"a space before the unit is trimmed", "[Features_Core]\neeprom_size = 2 -Kbyte\n",
     "eeprom=2048"},
    {"every occurrence of the unit goes", "[Features_Core]\nflash_size = 1-Kbyte-Kbyte\n",
     "flash=1024"},
    {"kilobytes that are no number give 0", "[Features_Core]\nflash_size = many-Kbyte\n",
     "flash=0"},
    {"bytes lose their unit", "[Features_Core]\neeprom_size = 512 -byte\n", "eeprom=512"},
    {"a bare size stays as written", "[Features_Core]\nflash_size = 0x8000\n", "flash=0x8000"},
    {"unknown core keys are ignored", "[Features_Core]\nflash_colour = red\ndevice_name = N\n",
     "name=N"},
    {"core keys in another case are ignored", "[Features_Core]\nDevice_Name = N\nFLASH_SIZE = 1\n",
     ""},
    // wxFileConfig keeps one entry per name whatever its case: the later line
    // gives the value, the first spelling the name.
    {"a later spelling differing in case replaces the value",
     "[Features_Core]\ndevice_name = First\nDEVICE_NAME = Second\n", "name=Second"},
    {"an earlier wrong spelling hides the right one",
     "[Features_Core]\nDEVICE_NAME = First\ndevice_name = Second\n", ""},
    {"section names match in any case", "[features_core]\ndevice_name = N\n", "name=N"},
    {"tabs and spaces before names and values are dropped",
     "[Features_Core]\n\tdevice_name\t=\t N\n", "name=N"},
    {"tabs and spaces after a value stay, as wxFileConfig keeps them",
     "[Features_Core]\ndevice_name = N \t\n", "name=N \t"},
    {"a line without a name is left out", "[NVR_Area]\n = 0x10\n\\ = 0x20\nNVR0 = 0x30\n",
     "NVR0=0x30"},
    {"choice options pair up with their descriptions",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = BOOT 0x10 0x01\n"
     "[Design_Option/Description]\nopt_1 = [0x01]Enable;[0x00]Disable\n",
     "option BOOT|0x10|0x01 [Enable=1,Disable=0]"},
    {"fields split at tabs and runs of spaces; extra words are ignored",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = BOOT\t\t0x10   0x01 spare\n"
     "[Design_Option/Description]\nopt_1 = [1F]On\n",
     "option BOOT|0x10|0x01 [On=31]"},
    {"missing fields stay empty",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = BOOT\n[Design_Option/Description]\nopt_1 = [0x02]On\n",
     "option BOOT|| [On=2]"},
    {"a choice without label is NULL with value 0 and makes a free value",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = TRIM 0x11 0xFF\n"
     "[Design_Option/Description]\nopt_1 = [0x80]\n",
     "option TRIM|0x11|0xFF [NULL=0] free"},
    {"the last choice decides the free value",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = A 1 1\nopt_2 = B 2 2\n"
     "[Design_Option/Description]\nopt_1 = [0x80]Factory;[0x00]\nopt_2 = [0x00];[0x01]On\n",
     "option A|1|1 [Factory=128,NULL=0] free option B|2|2 [NULL=0,On=1]"},
    {"empty pieces between separators count, a trailing separator adds none",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = A 1 1\n"
     "[Design_Option/Description]\nopt_1 = [1]On;;[2]Off;\n",
     "option A|1|1 [On=1,NULL=0,Off=2]"},
    {"values that are no hexadecimal number give 0; labels are trimmed",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = A 1 1\n"
     "[Design_Option/Description]\nopt_1 = [zz] Bad ;[0x123456789]Big;No bracket\n",
     "option A|1|1 [Bad=0,Big=0,NULL=0] free"},
    {"options pair by position and are read under the position's key",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = A 1 1\nopt_2 = B 2 2\nopt_3 = C 3 3\n"
     "[Design_Option/Description]\nopt_1 = [1]a\nother = [2]b\nopt_3 = [3]c\n",
     "option A|1|1 [a=1] option C|3|3 [c=3]"},
    {"entry names only pair; values come from opt_N",
     "[Design_Option/NAME_ADDR_Bit]\nx = X 9 9\nopt_1 = A 1 1\n"
     "[Design_Option/Description]\nx = [9]x\nopt_1 = [1]a\n",
     "option A|1|1 [a=1] option || []"},
    {"the shorter list of entries sets the count",
     "[Design_Option/NAME_ADDR_Bit]\nopt_1 = A 1 1\nopt_2 = B 2 2\n"
     "[Design_Option/Description]\nopt_1 = [1]a\n",
     "option A|1|1 [a=1]"},
    {"protection fields keep file order and ignore their entry names",
     "[Safe_Code/NAME_ADDR_Bit]\nz = CODE\t0x20 0xFF\na = CODE2 0x21\n"
     "[Safe_Key_Enable/NAME_ADDR_Bit]\nkey = KEY 0x1F 0xFF\n",
     "code CODE|0x20|0xFF code CODE2|0x21| key KEY|0x1F|0xFF"},
    {"NVR sectors are numbered from 0 and read by number",
     "[NVR_Area]\nNVR0 = 0x100\nNVR1 = 0x300\n", "NVR0=0x100 NVR1=0x300"},
    {"NVR entry names only count the sectors", "[NVR_Area]\nA = 1\nB = 2\n", "NVR0= NVR1="},
    {"a UTF-8 byte-order mark is honoured",
     "\xEF\xBB\xBF[Features_Core]\ndevice_name = N\xC3\xA9\n", "name=N\xC3\xA9"},
    {"text that is not valid UTF-8 reads as ISO-8859-1", "[Features_Core]\ndevice_name = N\xE9\n",
     "name=N\xC3\xA9"},
    {"reading stops at a NUL byte", "[Features_Core]\ndevice_name = N\n\0flash_size = 1\n"s,
     "name=N"},
    {"text that is no INI gives nothing", "\x01\x02\x7F garbage ]]][[[ = \n==\n[", ""},
    {"an unclosed section header is skipped", "[Features_Core\ndevice_name = N\n", ""},
};

TEST(DescriptionReader, TextsGiveTheirRecords)
{
    for (const DescriptionCase& row : kCases) {
        SCOPED_TRACE(row.what);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the trace above
        // tells which row failed.
        EXPECT_EQ(Render(DeviceConfigFile::ReadPlainText(row.text)), row.expected);
    }
}

// Random bytes and random INI-like pieces: whatever they give, reading them
// never crashes, never trips an assertion of wxWidgets and never hangs.
TEST(DescriptionReader, JunkReadsWithoutFault)
{
    // Fragments that mean something to an INI parser or to this reader, so that random sequences
    // get past the section and entry syntax more often than raw bytes would.
    const char* const pieces[] = {
        "[",           "]",     "=",  "\n",    "\r",    "/",    "\\",
        ";",           "#",     " ",  "\t",    "opt_1", "NVR0", "Features_Core",
        "device_name", "[0x1]", "\"", "$HOME", "%x",    "\xC3", "\xFF",
        "\0"};
    // A fixed seed makes each run read the same 400 texts, so a failure can be repeated. The state
    // lives outside the loop, so the sequence carries on from round to round.
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245 + 12345;
        // The low bits of such a generator repeat after a few steps, the lowest one simply
        // alternating, so only the upper 16 are handed out. The multiplication wraps at 32 bits,
        // which is well defined for unsigned. The first call leaves the state at 3554416254 and
        // returns 54236.
        return state >> 16;
    };
    for (int round = 0; round < 400; ++round) {
        std::string junk;
        // The length is drawn once per round, from 0 to 199 picks; the first draw, 54236, gives
        // 36. A draw of 0 makes an empty text, which must read without fault too.
        for (int count = next() % 200; count > 0; --count) {
            // Odd rounds append single bytes, the low 8 bits of each draw, and even rounds append
            // whole pieces, so each kind gets 200 rounds.
            if (round % 2)
                junk += static_cast<char>(next());
            else
                junk += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        }
        SCOPED_TRACE(junk);
        const DeviceDescription description = DeviceConfigFile::ReadPlainText(junk);
        // A loose bound that holds for whatever the junk says: an option takes an entry in both
        // option sections, and entries take bytes, so there cannot be more options than bytes. It
        // would catch a count that runs away.
        EXPECT_LE(description.options.size(), junk.size());
    }
}

} // namespace
