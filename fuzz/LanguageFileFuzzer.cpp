// The language file ("language.mo", INI with English texts as keys). Reading
// it writes nothing, raises no assertion (a repeated section or a nameless
// key included), and every key the file lists reads the same value from two
// readings of the same text.

#include "FuzzSupport.h"
#include "settings/LanguageConfigFile.h"

#include <string>

namespace {

// The sections the language module reads.
const char* const kSections[] = {
    "/Title",
    "/Menu",
    "/Menu_File",
    "/Menu_View",
    "/Menu_Tool",
    "/Menu_Help",
    "/Toolbar",
    "/Statusbar",
    "/Homepage",
    "/DataPage",
    "/SettingsPage",
    "/MemoryOperateDlg",
    "/MemoryCompareDlg",
    "/ConfirmMessageDialog",
    "/EFRightmenu",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("language.mo");
    const std::string text = AsText(data, size);
    scratch.Write(text);

    const LanguageConfigFile first(scratch.Path());
    const LanguageConfigFile second(scratch.Path());
    FUZZ_CHECK(first.IsOk(), "an existing file reads");
    for (const char* section : kSections) {
        const std::vector<wxString> keys = first.GetEntryNames(section);
        FUZZ_CHECK(keys == second.GetEntryNames(section), "the same text lists the same keys");
        for (const wxString& key : keys) {
            FUZZ_CHECK(!key.empty(), "no nameless key is listed");
            const wxString path = wxString(section) + "/" + key;
            FUZZ_CHECK(first.ReadText(path) == second.ReadText(path),
                       "the same text gives the same value");
        }
    }
    FUZZ_CHECK(scratch.Read() == text, "reading the language file writes nothing");
    return 0;
}
