// The language file: shipped text anyone may edit, read without an assertion
// or a message whatever its shape, in any of the encodings the settings files
// accept.

#include "ScratchFolder.h"
#include "settings/LanguageConfigFile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Writes language files as raw bytes, loads them through LanguageConfigFile and checks the texts
// and key names that come back. Utf16 builds the UTF-16 files with their byte-order mark, while
// UTF-8 is spelled out as escapes in the table. The table test takes its cases through the same
// steps: write, load, look up by "/Section/Key", then compare the file on disk with what was
// written. A file that does not exist is tested apart, because there IsOk is false while the
// lookups still answer with empty results.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // Shifting the value instead of copying its memory makes the result independent of the
        // machine's byte order: U+6587 splits into 65 and 87, written as 87 65 in little-endian.
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// One file and the lookups made in it. The bytes are a std::string because ASCII characters in
// UTF-16 contain zero bytes, which would end a C string early.
struct FileCase {
    const char* what;
    std::string bytes;
    // Keys and the values they must read; an empty value means absent.
    std::vector<std::pair<const char*, wxString>> values;
};

TEST(LanguageConfigFile, ReadsEveryShapeOfFileWithoutAssertion)
{
    // The expected texts, as characters. The UTF-8 cases hold the same text as bytes, E6 96 87 E4
    // BB B6 for this one, and the UTF-16 cases as code units.
    const wxString file = wxString::FromUTF8("文件");
    const wxString newConfig = wxString::FromUTF8("新建配置");
    const std::vector<FileCase> cases = {
        {"plain UTF-8, keys with spaces, blanks around the separator",
         "[Menu]\nFile=\xE6\x96\x87\xE4\xBB\xB6\n[Menu_File]\nNew Config = "
         "\xE6\x96\xB0\xE5\xBB\xBA\xE9\x85\x8D\xE7\xBD\xAE\n",
         {{"/Menu/File", file}, {"/Menu_File/New Config", newConfig}}},
        {"a section written twice keeps the keys of both",
         "[Menu]\nFile=A\n[Menu_File]\nExit=E\n[Menu]\nView=B\n",
         {{"/Menu/File", "A"}, {"/Menu/View", "B"}, {"/Menu_File/Exit", "E"}}},
        {"a nameless key is passed over",
         "[Menu]\n=nameless\nFile=A\n  = blank\n",
         {{"/Menu/File", "A"}}},
        {"an unknown section is ignored",
         "[Elsewhere]\nFile=X\n[Menu]\nFile=A\n",
         {{"/Menu/File", "A"}, {"/Menu/View", ""}}},
        {"a missing key reads empty", "[Menu]\nView=B\n", {{"/Menu/File", ""}}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[Menu]\nFile=\xE6\x96\x87\xE4\xBB\xB6\n",
         {{"/Menu/File", file}}},
        {"UTF-16 little-endian with a byte-order mark and CR LF",
         Utf16(u"[Menu]\r\nFile=\u6587\u4EF6\r\n[Menu]\r\nView=B\r\n", false),
         {{"/Menu/File", file}, {"/Menu/View", "B"}}},
        {"UTF-16 big-endian with a byte-order mark",
         Utf16(u"[Menu]\nFile=\u6587\u4EF6\n", true),
         {{"/Menu/File", file}}},
        {"no section header at all", "File=A\n", {{"/Menu/File", ""}}},
        {"empty file", "", {{"/Menu/File", ""}}},
    };
    ScratchFolder scratch;
    for (const FileCase& row : cases) {
        SCOPED_TRACE(row.what);
        const LanguageConfigFile language(scratch.Write("language.mo", row.bytes));
        // This holds for the empty file and the one without a section too: having nothing to read
        // is no failure.
        EXPECT_TRUE(language.IsOk());
        for (const auto& [key, value] : row.values)
            EXPECT_EQ(language.ReadText(key), value) << key;
        EXPECT_EQ(scratch.Read("language.mo"), row.bytes) << "the file is only read";
    }
}

TEST(LanguageConfigFile, NamelessKeysAreNotListed)
{
    ScratchFolder scratch;
    const LanguageConfigFile language(
        scratch.Write("language.mo", "[Menu]\n=x\nView=B\nFile=A\n[Menu]\nTool=C\n"));
    // The names keep the order of the file rather than the alphabet, and Tool from the second
    // [Menu] follows those of the first.
    EXPECT_EQ(language.GetEntryNames("/Menu"), (std::vector<wxString>{"View", "File", "Tool"}));
}

TEST(LanguageConfigFile, MissingFileReadsAsEmpty)
{
    ScratchFolder scratch;
    const LanguageConfigFile language(scratch.PathOf("no-such.mo"));
    EXPECT_FALSE(language.IsOk());
    EXPECT_EQ(language.ReadText("/Menu/File"), "");
    EXPECT_TRUE(language.GetEntryNames("/Menu").empty());
}

} // namespace
