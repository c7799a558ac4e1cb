// The shipped Chinese texts: every text of the table is in the file, and each
// term of the glossary is translated the same way wherever it appears.

#include "LanguageManager.h"
#include "LanguageTextTable.h"
#include "settings/LanguageConfigFile.h"

#include <gtest/gtest.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include <vector>

namespace {

// Holds the shipped language file against the text table and the glossary. The first test reads
// the file directly, so a missing entry cannot hide behind the English fallback. The second goes
// through LanguageManager, as the program does, and looks for each glossary term in the texts that
// use it.
const wxString kShippedFile = VELK_SOURCE_DIR "/dist/app/language.mo";

struct GlossaryTerm {
    wxString english;
    wxString chinese;
};

// Gives an empty list when the glossary cannot be opened, which the caller's minimum of 20 terms
// turns into a failure.
std::vector<GlossaryTerm> ReadGlossary()
{
    std::vector<GlossaryTerm> terms;
    wxTextFile file;
    if (!file.Open(VELK_SOURCE_DIR "/src/i18n/glossary.tsv", wxConvUTF8))
        return terms;
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
        if (line.empty() || line.StartsWith("#"))
            continue;
        // The null escape character turns off wxSplit's backslash handling, so a backslash in a
        // term stays as written. Lines without exactly two fields are skipped.
        const wxArrayString parts = wxSplit(line, '\t', '\0');
        if (parts.size() == 2)
            terms.push_back({parts[0], parts[1]});
    }
    return terms;
}

TEST(ShippedTexts, EveryTextHasItsOwnChineseText)
{
    const LanguageConfigFile file(kShippedFile);
    ASSERT_TRUE(file.IsOk());
    size_t count = 0;
    const LanguageTextRow* rows = LanguageTextRows(count);
    for (size_t index = 0; index < count; ++index) {
        const LanguageTextRow& row = rows[index];
        SCOPED_TRACE(wxString(row.section) + "/" + row.english);
        const wxString chinese = file.ReadText(wxString(row.section) + "/" + row.english);
        EXPECT_FALSE(chinese.empty());
        // One character from 0x4E00 to 0x9FFF is enough. An entry that merely repeats its English
        // text has none and fails.
        bool hasHan = false;
        for (wxUniChar c : chinese)
            hasHan = hasHan || (c.GetValue() >= 0x4E00 && c.GetValue() <= 0x9FFF);
        EXPECT_TRUE(hasHan) << chinese;
    }
}

TEST(ShippedTexts, EachGlossaryTermIsTranslatedTheSameWayEverywhere)
{
    const std::vector<GlossaryTerm> glossary = ReadGlossary();
    ASSERT_GE(glossary.size(), 20u);
    LanguageManager manager(std::make_shared<LanguageConfigFile>(kShippedFile));
    manager.SetLanguage(LanguageManager::LanguageChinese);
    size_t count = 0;
    const LanguageTextRow* rows = LanguageTextRows(count);
    for (const GlossaryTerm& term : glossary) {
        SCOPED_TRACE(term.english);
        size_t uses = 0;
        for (size_t index = 0; index < count; ++index) {
            const wxString english = rows[index].english;
            // Case is ignored and parts of longer words match as well, so the term's translation
            // is required there too.
            if (english.Lower().find(term.english.Lower()) == wxString::npos)
                continue;
            ++uses;
            EXPECT_NE(manager.GetText(rows[index].id).find(term.chinese), wxString::npos)
                << english << " -> " << manager.GetText(rows[index].id);
        }
        // A term found in no text would otherwise pass without a single check.
        EXPECT_GT(uses, 0u) << "a term no text uses";
    }
}

} // namespace
