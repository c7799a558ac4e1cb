// The application settings file ("app.prog", INI). Reading it writes nothing;
// saving writes the language (unless the file marks it immutable, or has a
// line too long to be read) and leaves every other value as it was.

#include "FuzzSupport.h"
#include "settings/AppConfigFile.h"

#include <string>

namespace {

struct Settings {
    wxString language;
    wxString programConfig;
    wxString appTitle;
    wxString version;
    wxString firmwareVersion;
};

Settings Read(const AppConfigFile& file)
{
    FUZZ_CHECK(file.IsChineseSelected() == (file.GetLanguage() == "ch"),
               "Chinese exactly when the language is ch");
    return {file.GetLanguage(), file.GetProgramConfig(), file.GetAppTitle(), file.GetVersion(),
            file.GetFirmwareVersion()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // wxFileConfig asserts on a nameless entry and on a group header that
    // comes twice, then reads both its own way; the application prints such
    // assertions and goes on, so here the promises below decide.
    TolerateLibraryAssertions("fileconf.cpp");
    static const ScratchFile scratch("app.prog");
    const std::string text = AsText(data, size);
    scratch.Write(text);

    Settings before;
    {
        const AppConfigFile file(scratch.Path());
        before = Read(file);
    }
    FUZZ_CHECK(scratch.Read() == text, "reading the settings writes nothing");

    const wxString language = before.language == "ch" ? "en" : "ch";
    {
        AppConfigFile file(scratch.Path());
        file.SetLanguage(language);
        FUZZ_CHECK(file.Save(), "a save answers true");
    }
    const AppConfigFile reread(scratch.Path());
    const Settings after = Read(reread);
    // wxFileConfig keeps an entry written "!name = value" immutable: a file
    // that marks its language so keeps it.
    const bool mayBeImmutable = text.find('!') != std::string::npos;
    // A file with a line past the bound is not read, and so never written.
    const bool refused = !reread.GetErrorDetail().empty();
    FUZZ_CHECK(after.language == language || mayBeImmutable || refused,
               "the saved language reads back");
    FUZZ_CHECK(!refused || scratch.Read() == text, "a file that is not read is not written");
    FUZZ_CHECK(after.programConfig == before.programConfig && after.appTitle == before.appTitle &&
                   after.version == before.version &&
                   after.firmwareVersion == before.firmwareVersion,
               "a save changes nothing but the language");
    return 0;
}
