// The text tables: loading order and numbers, the English texts built in, the
// Chinese ones from the language file, with English wherever the file has
// none.

#include "LanguageManager.h"
#include "LanguageTextTable.h"
#include "ScratchFolder.h"
#include "settings/LanguageConfigFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the built-in text table and the lookup that LanguageManager does on top of it. The table
// tests walk the rows directly, while the lookup tests write a small language file, load it into a
// manager, choose a language and ask for texts by number. A translation is found by section and
// English text together, and the English text is the answer whenever that search gives nothing.
const LanguageTextRow* Rows(size_t& count)
{
    return LanguageTextRows(count);
}

// A path without a file is accepted too, and the manager then has no translations to offer.
std::shared_ptr<const LanguageConfigFile> ReadLanguageFile(const wxString& path)
{
    return std::make_shared<LanguageConfigFile>(path);
}

TEST(LanguageTexts, TableHoldsOneHundredAndThirteenNumberedTextsInSectionOrder)
{
    size_t count = 0;
    const LanguageTextRow* rows = Rows(count);
    // The interface's texts, the save question's, the message of a
    // packaged installation, the Log operations check box and automatic mode's.
    ASSERT_EQ(count, 113u);
    std::set<int> ids;
    for (size_t index = 0; index < count; ++index) {
        SCOPED_TRACE(rows[index].english);
        // The second part of insert's result is false when the number was there before, so a
        // repeated number is reported with its row.
        EXPECT_TRUE(ids.insert(rows[index].id).second) << "number " << rows[index].id << " twice";
        if (index > 0) {
            EXPECT_GT(rows[index].id, rows[index - 1].id) << "loading order";
        }
    }
    EXPECT_EQ(wxString(rows[0].section), "/Title");
    EXPECT_EQ(wxString(rows[count - 2].english), "Delete Row");
    EXPECT_EQ(wxString(rows[count - 1].section), "/Messages");
}

// One language file and the answers expected for a single text number in both languages.
struct TextCase {
    const char* what;
    std::string file;
    int id;
    const char* english;
    const char* chinese; // UTF-8
};

TEST(LanguageTexts, ChineseComesFromTheFileAndFallsBackToEnglish)
{
    // The escaped bytes are UTF-8. Text 300 is a Device outside the Homepage section, so the
    // translation H given there must not reach it.
    const std::vector<TextCase> cases = {
        {"a file holding only one key shows it", "[Menu]\nFile=\xE6\x96\x87\xE4\xBB\xB6\n", 10,
         "File", "\xE6\x96\x87\xE4\xBB\xB6"},
        {"and English for every other text", "[Menu]\nFile=\xE6\x96\x87\xE4\xBB\xB6\n", 11, "View",
         "View"},
        {"the key is the English text, spaces included", "[Menu_File]\nSave Config As=X\n", 22,
         "Save Config As", "X"},
        {"the same English in another section is another text", "[Homepage]\nDevice=H\n", 300,
         "Device", "Device"},
        {"a section written twice", "[Toolbar]\nErase=E\n[Menu]\nFile=F\n[Toolbar]\nVerify=V\n", 66,
         "Verify", "V"},
        {"a nameless key and an unknown section", "[Nowhere]\nHome=N\n[Toolbar]\n=x\nHome=H\n", 67,
         "Home", "H"},
        {"an empty value counts as missing", "[Title]\nProgrammer=\n", 0, "Programmer",
         "Programmer"},
        {"numbers outside the table are empty", "[Menu]\nFile=F\n", 700, "", ""},
        {"a separator's number is empty", "", 24, "", ""},
        {"so is the View menu's first separator", "", 32, "", ""},
    };
    ScratchFolder scratch;
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.what);
        // Each case overwrites the same file, so the managers are made anew to read the current
        // contents.
        LanguageManager manager(ReadLanguageFile(scratch.Write("language.mo", row.file)));
        manager.SetLanguage(LanguageManager::LanguageEnglish);
        // English is expected even where the file translates the text, as with number 10.
        EXPECT_EQ(manager.GetText(row.id), row.english);
        LanguageManager chinese(ReadLanguageFile(scratch.PathOf("language.mo")));
        chinese.SetLanguage(LanguageManager::LanguageChinese);
        EXPECT_EQ(chinese.GetText(row.id), wxString::FromUTF8(row.chinese));
    }
}

TEST(LanguageTexts, WithoutTheFileChineseShowsTheEnglishTexts)
{
    ScratchFolder scratch;
    LanguageManager manager(ReadLanguageFile(scratch.PathOf("missing.mo")));
    manager.SetLanguage(LanguageManager::LanguageChinese);
    size_t count = 0;
    const LanguageTextRow* rows = Rows(count);
    for (size_t index = 0; index < count; ++index)
        EXPECT_EQ(manager.GetText(rows[index].id), rows[index].english);
}

TEST(LanguageTexts, UnknownLanguageIndexKeepsTheEnglishOfTheStartingChoice)
{
    ScratchFolder scratch;
    LanguageManager manager(ReadLanguageFile(scratch.Write("language.mo", "[Menu]\nFile=F\n")));
    manager.SetLanguage(7);
    // The unknown index is kept as the language, yet the text is File and not the file's F.
    EXPECT_EQ(manager.GetLanguage(), 7);
    EXPECT_EQ(manager.GetText(10), "File");
}

} // namespace
