// Choosing the firmware image for the box: the version query's texts and the
// newest image of the box's model in the firmware folder.

#include "BoxCommandProcessor.h"
#include "FirmwareFileChoice.h"
#include "ScratchFolder.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

TEST(FirmwareChoice, VersionTextsComeFromTheQuerysBytesMostSignificantFirst)
{
    const ProgrammerVersionTexts texts = VersionTextsFromBytes({3, 0, 10, 1, 1, 0, 0, 200});
    EXPECT_EQ(texts.current, "1.10.0.3");
    EXPECT_EQ(texts.model, "200.0.0.1");
}

TEST(FirmwareChoice, NewestImageOfTheModel)
{
    struct Case {
        const char* what;
        std::vector<FirmwareFolderEntry> entries;
        const char* name;
        // Expected as it is written in the file name, without padding: 1.0 stays "1.0" although it
        // compares like 1.0.0.0.
        const char* version;
    };
    const Case cases[] = {
        {"1.10 is above 1.9: parts compare as numbers",
         {{"2.0.0.1-1.9.0.0.bin"}, {"2.0.0.1-1.10.0.0.bin"}},
         "2.0.0.1-1.10.0.0.bin",
         "1.10.0.0"},
        {"the first part that differs decides",
         {{"2.0.0.1-2.0.0.0.bin"}, {"2.0.0.1-1.5.0.0.bin"}},
         "2.0.0.1-2.0.0.0.bin",
         "2.0.0.0"},
        {"an image of another model is passed over",
         {{"2.0.0.1-1.0.0.4.hex"}, {"3.0.0.1-9.0.0.0.hex"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"of equal versions the earlier entry stays",
         {{"2.0.0.1-1.0.0.4.hex"}, {"2.0.0.1-1.0.0.4.bin"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"a folder is no image, whatever its name",
         {{"2.0.0.1-9.0.0.0.hex", true}, {"2.0.0.1-1.0.0.4.hex"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"a name with a second '-' is passed over",
         {{"2.0.0.1-9.0.0.0-old.hex"}, {"2.0.0.1-1.0.0.4.hex"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"a version part that is not a number is passed over",
         {{"2.0.0.1-1.x.0.0.hex"}, {"2.0.0.1-1..0.0.hex"}, {"2.0.0.1-1.0.0.4.hex"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"nothing left after the extension is no version",
         {{"2.0.0.1-.hex"}, {"2.0.0.1-"}},
         "",
         ""},
        {"a name without '-' names no model", {{"2.0.0.1.hex"}}, "", ""},
        {"the model text inside another model's version is no match",
         {{"3.0.0.1-2.0.0.1.hex"}, {"1.2.0.0.1-9.0.0.0.hex"}, {"2.0.0.1x-9.0.0.0.hex"}},
         "",
         ""},
        {"the model part is compared whole",
         {{"12.0.0.1-9.0.0.0.hex"}, {"2.0.0.1-1.0.0.4.hex"}},
         "2.0.0.1-1.0.0.4.hex",
         "1.0.0.4"},
        {"a version that is not above 0.0.0.0 is never chosen", {{"2.0.0.1-0.0.0.0.hex"}}, "", ""},
        {"a missing part counts as 0",
         {{"2.0.0.1-1.0.hex"}, {"2.0.0.1-1.hex"}},
         "2.0.0.1-1.0.hex",
         "1.0"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the checks below.
        SCOPED_TRACE(c.what);
        const FirmwareChoice choice = ChooseFirmwareFile(c.entries, "2.0.0.1");
        EXPECT_EQ(choice.name, c.name);
        EXPECT_EQ(choice.version, c.version);
        // An empty expected name stands for no choice, so Found() has to be false exactly in those
        // cases.
        EXPECT_EQ(choice.Found(), *c.name != '\0');
    }
}

// Runs the same choice over a real folder. In name order 1.10 comes before 1.9, because '1' sorts
// before '9', so the last entry is not the one expected here.
TEST(FirmwareChoice, FolderListingPassesOverSubfoldersAndReadsInNameOrder)
{
    ScratchFolder scratch;
    scratch.Write("2.0.0.1-1.9.0.0.bin", "x");
    scratch.Write("2.0.0.1-1.10.0.0.bin", "x");
    scratch.Write(".2.0.0.1-1.11.0.0.bin", "x");
    ASSERT_TRUE(wxFileName::Mkdir(scratch.PathOf("2.0.0.1-5.0.0.0.bin"), 0755));
    const FirmwareChoice choice = ChooseFirmwareFileIn(scratch.Path(), "2.0.0.1");
    // A hidden file is an entry like any other, and its name's model part
    // is ".2.0.0.1": no image for this model.
    EXPECT_EQ(choice.name, "2.0.0.1-1.10.0.0.bin");
    EXPECT_EQ(choice.version, "1.10.0.0");
    // Asking for the model ".hidden" shows that hidden files are listed at all; the check above
    // would also pass if they were left out.
    scratch.Write(".hidden-1.12.0.0.bin", "x");
    EXPECT_EQ(ChooseFirmwareFileIn(scratch.Path(), ".hidden").name, ".hidden-1.12.0.0.bin");
    // A folder that does not exist gives no choice, the same answer as one without a matching
    // image.
    EXPECT_FALSE(ChooseFirmwareFileIn(scratch.PathOf("missing"), "2.0.0.1").Found());
}

} // namespace

namespace {

// The demo installation carries images for the virtual box, whose version
// query answers the model 2.0.0.1 and the firmware 1.0.0.3: the newer image
// is chosen, and it loads whole.
TEST(FirmwareChoice, DemoImagesSuitTheVirtualBox)
{
    const wxString folder = VELK_SOURCE_DIR "/dist/app/firmware";
    const ProgrammerVersionTexts box = VersionTextsFromBytes(BoxCommandProcessor::kDefaultVersion);
    ASSERT_EQ(box.current, "1.0.0.3");
    const FirmwareChoice choice = ChooseFirmwareFileIn(folder, box.model);
    EXPECT_EQ(choice.name, "2.0.0.1-1.0.0.4.hex");
    // Loading the chosen file checks the image itself, beyond its name: it must parse with the
    // success status and hold the expected number of bytes. Replacing the demo image means
    // adjusting the name and the count here.
    ProgramFile image(wxFileName(folder, choice.name).GetFullPath());
    EXPECT_EQ(image.GetStatusText(), ImageStatus::kSuccess);
    EXPECT_EQ(image.GetRows()->ByteCount(), 96u);
}

} // namespace
