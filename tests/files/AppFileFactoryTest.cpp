// The factory: which requests make a new object, which objects it keeps, what
// plain objects answer, and requests from several threads at once.

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "ImageText.h"
#include "ScratchFolder.h"
#include "rows/ProgramFile.h"
#include "settings/AppConfigFile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <atomic>
#include <set>
#include <thread>
#include <typeinfo>

namespace {

// Checks which requests AppFileFactory answers with a new object and which with one it keeps. A
// table drives the general rules: each row sends two requests to a factory of its own, compares
// the two answers, and then sees whether the factory still owns the second. The other tests use
// real classes and files to show caching, replacement, supplied creators and a settings round
// trip, and the last one lets four threads share one factory. Apart from the GetInstance check,
// each test builds its own factory, so a kept object cannot leak into another test.
struct RuleCase {
    const char* what;
    // An int, because some rows use the bare numbers 8, 12 and -1.
    int kind;
    // An empty text in either name column is sent as an empty name, not as a path in the scratch
    // folder.
    const char* firstName;
    const char* secondName;
    bool sameObject;
    // True when the factory itself still owns the second object after the test has let go of both.
    bool kept;
};

std::vector<RuleCase> RuleCases()
{
    // The two flags are separate rules: a Flash image is replaced on every request (false) yet the
    // newest one is kept (true), while a comparison image is neither reused nor kept.
    return {
        {"settings: made once, later names ignored", APP_CONFIG_FILE, "a.prog", "b.prog", true,
         true},
        {"Flash image: made again for the same name", PROGRAM_FLASH_FILE, "a.hex", "a.hex", false,
         true},
        {"EEPROM image: the same name returns the kept one", PROGRAM_EEPROM_FILE, "a.hex", "a.hex",
         true, true},
        {"EEPROM image: another name makes a new one", PROGRAM_EEPROM_FILE, "a.hex", "b.hex", false,
         true},
        {"EEPROM image: names differing in case differ", PROGRAM_EEPROM_FILE, "a.hex", "A.hex",
         false, true},
        {"firmware image: made again for the same name", FIRMWARE_FILE, "a.hex", "a.hex", false,
         true},
        {"configuration: an empty name returns the kept one", PROGRAM_CONFIG_FILE, "a.pcf", "",
         true, true},
        {"configuration: the same name returns the kept one", PROGRAM_CONFIG_FILE, "a.pcf", "a.pcf",
         true, true},
        {"configuration: another name makes a new one", PROGRAM_CONFIG_FILE, "a.pcf", "b.pcf",
         false, true},
        {"product list: an empty name returns the kept one", DEVICE_LIST_FILE, "a_product_list.txt",
         "", true, true},
        {"product list: another name makes a new one", DEVICE_LIST_FILE, "a_product_list.txt",
         "b_product_list.txt", false, true},
        {"device description: the same name returns the kept one", DEVICE_CONFIG_FILE, "a.dvc",
         "a.dvc", true, true},
        {"device description: an empty name differs", DEVICE_CONFIG_FILE, "a.dvc", "", false, true},
        {"language texts: made once", LANGUAGE_CONFIG_FILE, "language.mo", "other.mo", true, true},
        {"device: made once", USBMS_FILE, "", "", true, true},
        {"comparison image: made every time, kept by nobody", COMPARE_FILE, "a.hex", "a.hex", false,
         false},
        {"version description: made every time, kept by nobody", VERSION_CONFIG_FILE, "v.ini",
         "v.ini", false, false},
        {"kind 8: a plain object every time", 8, "x", "x", false, false},
        {"kind 12: a plain object every time", 12, "x", "x", false, false},
        {"a negative kind: a plain object every time", -1, "x", "x", false, false},
    };
}

// The rules alone, with stand-ins that keep the requested name: what the
// real classes make of their names is theirs to show.
TEST(AppFileFactory, KeepAndReplaceRules)
{
    ScratchFolder scratch;
    for (const RuleCase& row : RuleCases()) {
        SCOPED_TRACE(row.what);
        // A new factory for each row, since several rows share a kind and an object kept for an
        // earlier row could answer this one.
        AppFileFactory factory;
        factory.SetCreator(row.kind,
                           [](const wxString& name) { return std::make_shared<AppFile>(name); });
        const auto name = [&](const char* given) {
            return *given ? scratch.PathOf(given) : wxString();
        };
        std::shared_ptr<AppFile> first = factory.GetFile(row.kind, name(row.firstName));
        // The first object is still held here, so a new one cannot land at its freed address and
        // pass for the same object.
        std::shared_ptr<AppFile> second = factory.GetFile(row.kind, name(row.secondName));
        // Two null pointers would compare equal and satisfy a sameObject row, so both are checked
        // first.
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first == second, row.sameObject);

        // A weak pointer does not own, so once both strong ones are reset it stays alive only if
        // the factory holds the object. The second object is watched because for a replaced kind,
        // such as the Flash image, the first is no longer the kept one.
        const std::weak_ptr<AppFile> watch = second;
        first.reset();
        second.reset();
        EXPECT_EQ(!watch.expired(), row.kept);
    }
}

TEST(AppFileFactory, EachKindMakesItsClass)
{
    ScratchFolder scratch;
    AppFileFactory factory;
    // Neither app.prog nor image.hex is written beforehand: the test asks only for an object of
    // the right class, not for a successful load.
    EXPECT_TRUE(factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, scratch.PathOf("app.prog")));
    for (int kind : {PROGRAM_FLASH_FILE, PROGRAM_EEPROM_FILE, FIRMWARE_FILE, COMPARE_FILE}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(factory.GetFileAs<ProgramFile>(kind, scratch.PathOf("image.hex")));
    }
}

TEST(AppFileFactory, PlainObjectsAnswerFalseToEverything)
{
    AppFileFactory factory;
    for (int kind : {8, 12}) {
        SCOPED_TRACE(kind);
        std::shared_ptr<AppFile> file = factory.GetFile(kind, "/some/file.txt");
        // typeid on a reference to a polymorphic class gives the type of the actual object, so a
        // class derived from AppFile would fail the comparison.
        const AppFile& object = *file;
        EXPECT_EQ(typeid(object), typeid(AppFile));
        EXPECT_FALSE(file->Load("/some/file.txt"));
        EXPECT_FALSE(file->Save());
        EXPECT_FALSE(file->IsOk());
        EXPECT_FALSE(file->Open());
        EXPECT_FALSE(file->Close());
        EXPECT_FALSE(file->IsOpen());
        // The name was passed both to the request and to Load, yet a plain object reports none.
        EXPECT_EQ(file->GetFileName(), wxString());
        EXPECT_TRUE(file->IsNameEmpty());
        EXPECT_EQ(file->GetStatusText(), wxString());
    }
}

TEST(AppFileFactory, KeptImageIsNotReadAgain)
{
    ScratchFolder scratch;
    AppFileFactory factory;
    const wxString path =
        scratch.Write("eeprom.hex", DataRecord(0, {0x01}) + "\n" + EndRecord() + "\n");
    const auto first = factory.GetFileAs<ProgramFile>(PROGRAM_EEPROM_FILE, path);
    // Emptying the file on disk separates the two kinds: the kept EEPROM image still has its one
    // row, while the Flash image, made again from the same path, has none. The second result also
    // proves that the file really changed.
    scratch.Write("eeprom.hex", "");
    EXPECT_EQ(factory.GetFileAs<ProgramFile>(PROGRAM_EEPROM_FILE, path)->GetRows().size(), 1u);
    EXPECT_TRUE(factory.GetFileAs<ProgramFile>(PROGRAM_FLASH_FILE, path)->GetRows().empty());
}

TEST(AppFileFactory, ReplacedObjectLivesWhileACallerHoldsIt)
{
    ScratchFolder scratch;
    AppFileFactory factory;
    const wxString path =
        scratch.Write("flash.hex", DataRecord(0, {0x01}) + "\n" + EndRecord() + "\n");
    std::shared_ptr<ProgramFile> held = factory.GetFileAs<ProgramFile>(PROGRAM_FLASH_FILE, path);
    const std::weak_ptr<ProgramFile> watch = held;

    // The factory now keeps the replacement, which leaves the test's pointer as the only owner of
    // the old image; resetting it must therefore destroy the object.
    const auto replacement = factory.GetFile(PROGRAM_FLASH_FILE, path);
    ASSERT_NE(replacement, held);
    EXPECT_EQ(held->GetRows().size(), 1u);
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(AppFileFactory, CreatorOfAKindCanBeSupplied)
{
    // A class of its own, so that the typed request below can only succeed with an object from the
    // supplied creator.
    class DeviceStandIn : public AppFile {
    public:
        bool Load(const wxString&) override { return true; }
    };
    AppFileFactory factory;
    factory.SetCreator(USBMS_FILE,
                       [](const wxString&) { return std::make_shared<DeviceStandIn>(); });
    const auto device = factory.GetFileAs<DeviceStandIn>(USBMS_FILE, wxString());
    ASSERT_TRUE(device);
    EXPECT_EQ(factory.GetFile(USBMS_FILE, wxString()), device);
}

TEST(AppFileFactory, GetInstanceIsOneFactory)
{
    EXPECT_EQ(&AppFileFactory::GetInstance(), &AppFileFactory::GetInstance());
}

TEST(AppFileFactory, StartUpAndExitWithTheInstalledSettings)
{
    ScratchFolder scratch;
    // Write makes the app folder and an empty file and returns its path; wxCopyFile then
    // overwrites that file with the staged settings.
    ASSERT_TRUE(wxCopyFile(VELK_STAGE_APP_DIR "/app.prog", scratch.Write("app/app.prog", "")));
    // Taken before the settings object exists, as the reference for the comparison at the end.
    const std::string installed = scratch.Read("app/app.prog");
    SetAppDirForTesting(scratch.Path());

    AppFileFactory factory;
    const auto atStart =
        factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, GetAppDir() + "app/app.prog");
    ASSERT_TRUE(atStart);
    EXPECT_FALSE(atStart->IsChineseSelected());
    EXPECT_FALSE(atStart->GetAppTitle().empty());
    EXPECT_FALSE(atStart->GetVersion().empty());
    EXPECT_FALSE(atStart->GetFirmwareVersion().empty());

    // The empty name does not matter: the settings are made once, so this returns the object from
    // the start, which still knows where to save.
    const auto atExit = factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, wxString());
    ASSERT_EQ(atExit, atStart);
    atExit->SetLanguage("ch");
    atExit->Save();
    SetAppDirForTesting(wxString());

    std::string expected = installed;
    const size_t language = expected.find("Language=en");
    ASSERT_NE(language, std::string::npos);
    // 11 is the length of "Language=en". Everything else must survive the save byte for byte.
    expected.replace(language, 11, "Language=ch");
    EXPECT_EQ(scratch.Read("app/app.prog"), expected);
}

// The GUI thread and both workers ask for files at the same time: every
// caller gets an object made for its request, and the settings object is
// made once for all of them.
TEST(AppFileFactory, ConcurrentRequests)
{
    ScratchFolder scratch;
    std::vector<wxString> images;
    // The row count identifies an image: image0 has one 16-byte record at 0, image1 has two, and
    // image2 has three, at 0, 16 and 32.
    for (int index = 0; index < 3; ++index) {
        std::string text;
        for (int line = 0; line <= index; ++line)
            text += DataRecord(static_cast<unsigned>(line * 16), Counting(16)) + "\r\n";
        images.push_back(
            scratch.Write(wxString::Format("image%d.hex", index), text + EndRecord() + "\r\n"));
    }
    const std::vector<wxString> settings = {scratch.PathOf("a.prog"), scratch.PathOf("b.prog")};

    AppFileFactory factory;
    std::mutex seenMutex;
    std::set<AppFile*> settingsSeen;
    std::atomic<int> wrongAnswers{0};
    auto requester = [&](unsigned seed) {
        for (unsigned round = 0; round < 150; ++round) {
            // Both 7 and 13 leave 1 when divided by 3, so this equals (seed + round) % 3. Seed 2
            // in round 5 gives 79 % 3 = 1, while seed 1 gives 0, so neighbouring threads ask for
            // different images in the same round.
            const unsigned pick = (seed * 7 + round * 13) % 3;
            for (int kind : {PROGRAM_FLASH_FILE, PROGRAM_EEPROM_FILE, COMPARE_FILE}) {
                const auto image = factory.GetFileAs<ProgramFile>(kind, images[pick]);
                // Name and row count are both compared, so an image made for another thread's
                // request, or one only partly read, counts as wrong.
                if (!image || image->GetFileName() != images[pick] ||
                    image->GetRows().size() != pick + 1)
                    ++wrongAnswers;
            }
            const auto config =
                factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, settings[round % 2]);
            if (!config || !factory.GetFile(8, "x"))
                ++wrongAnswers;
            // std::set does not allow concurrent inserts; the lock is held to the end of the
            // round.
            std::lock_guard<std::mutex> lock(seenMutex);
            settingsSeen.insert(config.get());
        }
    };
    std::vector<std::thread> threads;
    for (unsigned seed = 0; seed < 4; ++seed)
        threads.emplace_back(requester, seed);
    // The threads use the locals above by reference, so they must end before those go away and
    // before the set is read without the lock.
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(settingsSeen.size(), 1u);
}

} // namespace
