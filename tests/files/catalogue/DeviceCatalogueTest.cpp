// The catalogue over a device folder of two families: which lists it finds,
// the families it loads, the descriptions it hands out and its cache, and
// readers going on while it reloads.

#include "AppFileFactory.h"
#include "CatalogueFiles.h"
#include "RecordText.h"
#include "ScratchFolder.h"
#include "catalogue/DeviceCatalogue.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Copies tests/data/catalogue/device into the scratch folder as an
// installation holds it: product lists plain, descriptions scrambled.
wxString InstallFixtureCatalogue(const ScratchFolder& scratch)
{
    // The trailing slash matters: the paths GetAllFiles returns begin with this text, so cutting
    // source.length() characters leaves a relative path such as "Alpha/AL100.ini" with no slash in
    // front.
    const wxString source = wxString(VELK_TEST_DATA_DIR) + "/catalogue/device/";
    wxArrayString files;
    wxDir::GetAllFiles(source, &files);
    for (const wxString& file : files) {
        wxString relative = file.Mid(source.length());
        const std::string bytes = ReadTestData("catalogue/device/" + relative.ToStdString());
        // The name decides and not the extension, since descriptions are stored as .ini in the
        // test data too.
        if (wxFileName(file).GetFullName().Matches("*_product_list.*")) {
            scratch.Write("device/" + relative, bytes);
        } else {
            // "Alpha/AL100.ini" becomes "Alpha/AL100.dvc", because an item of a product list
            // points at its stem plus ".dvc".
            relative.Replace(".ini", ".dvc");
            scratch.WriteScrambled("device/" + relative, bytes);
        }
    }
    return scratch.PathOf("device/");
}

// Members are built in the order declared and each needs the ones above it: the fixture files go
// into the scratch folder, and the catalogue takes that folder and the factory. Moving m_catalogue
// up would hand it members not yet built. Each test gets a new fixture, so a test may rewrite the
// installed files freely.
class DeviceCatalogueTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch;
    wxString m_deviceFolder = InstallFixtureCatalogue(m_scratch);
    AppFileFactory m_factory;
    DeviceCatalogue m_catalogue{m_deviceFolder, CatalogueFilesThrough(m_factory)};
};

TEST_F(DeviceCatalogueTest, LoadsTheFamiliesOnlyWhenSelectGivesANewReloadKey)
{
    // A fresh catalogue has read nothing, and an empty reload key does not count as a new one, so
    // the first Select leaves it empty. "null" is the first key that differs and brings the load.
    EXPECT_TRUE(m_catalogue.GetFamilies().empty());
    m_catalogue.Select("", "");
    EXPECT_TRUE(m_catalogue.GetFamilies().empty());
    m_catalogue.Select("null", "");
    const std::vector<DeviceList> families = m_catalogue.GetFamilies();
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(families.size(), 2u);
    EXPECT_EQ(Render(families[0]), "family=Alpha version=1 AL100.dvc:AL100,AL100X SHARED.dvc:SH1");
    EXPECT_EQ(Render(families[1]),
              "family=Beta version=2 BE200.dvc:BE200 SHARED.dvc:SH2 GHOST.dvc:GH1");
}

TEST_F(DeviceCatalogueTest, FindsDescriptionsByAnyListedNameAcrossFamilies)
{
    // Names are looked up in the loaded families, so Select comes first; the empty device name
    // loads them without making a device current.
    m_catalogue.Select("null", "");
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"AL100", "name=AL100 flash=16384"},
        {"AL100X", "name=AL100 flash=16384"},
        {"BE200", "name=BE200 memory=nvr NVR0=0x1000 NVR1=0x1200"},
        // Both families have a SHARED.dvc; the family read later owns the name.
        {"SH1", "name=Beta shared"},
        {"SH2", "name=Beta shared"},
        {"GH1", ""},    // listed, but its file is missing
        {"NOBODY", ""}, // listed nowhere
        {"al100", ""},  // names match exactly
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No row repeats the name before it, so the one-entry cache cannot answer for the previous
        // row. An empty expected text means a description with nothing in it: an unknown name and
        // a missing file both give that instead of an error.
        EXPECT_EQ(Render(m_catalogue.FindDescription(row.name)), row.expected);
    }
}

TEST_F(DeviceCatalogueTest, KeepsTheLastLookedUpDescriptionForTheSameName)
{
    m_catalogue.Select("null", "");
    EXPECT_EQ(Render(m_catalogue.FindDescription("AL100")), "name=AL100 flash=16384");
    // The file changes behind the catalogue's back. The old text in the next lookup shows that it
    // came from the cache and not from disk.
    m_scratch.WriteScrambled("device/Alpha/AL100.dvc", "[Features_Core]\ndevice_name = NEW\n");
    EXPECT_EQ(Render(m_catalogue.FindDescription("AL100")), "name=AL100 flash=16384");
    // One entry only: another name pushes it out.
    m_catalogue.FindDescription("BE200");
    // BE200 took the only cache entry, so AL100 is read again. The flash size is gone because the
    // new file holds nothing but a name.
    EXPECT_EQ(Render(m_catalogue.FindDescription("AL100")), "name=NEW");
}

TEST_F(DeviceCatalogueTest, CachesAnEmptyDescriptionForAnUnknownName)
{
    m_catalogue.Select("null", "");
    EXPECT_EQ(Render(m_catalogue.FindDescription("NOBODY")), "");
    // The cached answer stays even when the name meanwhile gains a file.
    m_scratch.Write("device/A_product_list.ini",
                    "[Device_Descriptions]\nFamily=Alpha\n[Device_List]\nAL100 = NOBODY\n");
    // A new key, so the families are read again and NOBODY is now a name of AL100.dvc, a file that
    // exists. Only the cached answer explains the empty text below; a Select that dropped the
    // lookup cache would fail here.
    m_catalogue.Select("reload", "");
    EXPECT_EQ(Render(m_catalogue.FindDescription("NOBODY")), "");
}

TEST_F(DeviceCatalogueTest, SelectMakesADeviceCurrentByItsFileStem)
{
    // One call does both steps: the new key loads the families, then the device name is matched
    // against the file stems in them. The later calls repeat the key "null", so they change the
    // device without a reload.
    m_catalogue.Select("null", "AL100");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()), "name=AL100 flash=16384");
    // A device name that is no file's stem leaves the current description.
    m_catalogue.Select("null", "AL100X");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()), "name=AL100 flash=16384");
    // GHOST is the stem of a listed item, but its file is missing; the description that was
    // current stays.
    m_catalogue.Select("null", "GHOST");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()), "name=AL100 flash=16384");
    m_catalogue.Select("null", "BE200");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()),
              "name=BE200 memory=nvr NVR0=0x1000 NVR1=0x1200");
    // The same name again reads nothing.
    m_scratch.WriteScrambled("device/Beta/BE200.dvc", "[Features_Core]\ndevice_name = NEW\n");
    m_catalogue.Select("null", "BE200");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()),
              "name=BE200 memory=nvr NVR0=0x1000 NVR1=0x1200");
    // An empty device name does not clear the current description either.
    m_catalogue.Select("null", "");
    EXPECT_EQ(Render(m_catalogue.GetCurrentDescription()),
              "name=BE200 memory=nvr NVR0=0x1000 NVR1=0x1200");
}

TEST(DeviceCatalogue, FindsProductListsFolderByFolderInNameOrder)
{
    const ScratchFolder scratch;
    // Three of these must not be found: "product_list.ini" has no underscore in front,
    // "x_product_list" has no extension, and "g_product_list.ini" is a folder. b is written before
    // a, so the order of creation cannot pass for name order.
    for (const char* file :
         {"b_product_list.ini", "a_product_list.ini", ".hidden/c_product_list.x",
          "sub/deeper/e_product_list.ini", "sub/d_product_list.ini", "aa/f_product_list.ini",
          "product_list.ini", "x_product_list", "g_product_list.ini/inside.txt"})
        scratch.Write(file, "");
    // A link back up the tree must not make the search endless.
    ASSERT_EQ(symlink("..", scratch.PathOf("sub/loop").fn_str()), 0);

    AppFileFactory factory;
    const DeviceCatalogue catalogue(scratch.Path(), CatalogueFilesThrough(factory));
    // A folder's own lists come first, by name, then its subfolders by name, each followed to its
    // full depth: .hidden, aa, sub, and inside sub the file d before deeper/e. Hidden folders are
    // searched like the others.
    const std::vector<wxString> expected = {
        "a_product_list.ini",    "b_product_list.ini",     ".hidden/c_product_list.x",
        "aa/f_product_list.ini", "sub/d_product_list.ini", "sub/deeper/e_product_list.ini"};
    std::vector<wxString> found = catalogue.GetProductListPaths();
    for (wxString& path : found)
        path.Replace(scratch.Path(), "");
    EXPECT_EQ(found, expected);
}

TEST(DeviceCatalogue, AMissingDeviceFolderKnowsNoDevice)
{
    const ScratchFolder scratch;
    AppFileFactory factory;
    DeviceCatalogue catalogue(scratch.PathOf("nothing/"), CatalogueFilesThrough(factory));
    // A device name is given on purpose, so that the search for its stem also runs with no
    // families loaded.
    catalogue.Select("null", "AL100");
    EXPECT_TRUE(catalogue.GetProductListPaths().empty());
    EXPECT_TRUE(catalogue.GetFamilies().empty());
    EXPECT_EQ(Render(catalogue.FindDescription("AL100")), "");
    EXPECT_EQ(Render(catalogue.GetCurrentDescription()), "");
}

TEST(DeviceCatalogue, AMissingFamilyFolderGivesEmptyDescriptions)
{
    const ScratchFolder scratch;
    // The Family value names the folder the descriptions are read from, here device/Gone, which is
    // never created. The list itself still counts as a family.
    scratch.Write("device/Z_product_list.ini",
                  "[Device_Descriptions]\nFamily = Gone\n[Device_List]\nZ1 = Z1\n");
    AppFileFactory factory;
    DeviceCatalogue catalogue(scratch.PathOf("device/"), CatalogueFilesThrough(factory));
    catalogue.Select("null", "Z1");
    EXPECT_EQ(catalogue.GetFamilies().size(), 1u);
    EXPECT_EQ(Render(catalogue.FindDescription("Z1")), "");
    EXPECT_EQ(Render(catalogue.GetCurrentDescription()), "");
}

// Readers on several threads while one thread reloads and selects again and
// again: every reader sees whole families and whole descriptions. Run under
// ThreadSanitizer to see the state is also handed over without a race.
TEST_F(DeviceCatalogueTest, ReadersSeeWholeStatesWhileItReloads)
{
    m_catalogue.Select("null", "AL100");
    // The expected texts are taken before a second thread exists, from files that do not change
    // afterwards, so a different text in a reader can only come from a state seen half replaced.
    const std::string alphaFamily = Render(m_catalogue.GetFamilies()[0]);
    const std::string betaFamily = Render(m_catalogue.GetFamilies()[1]);
    const std::string al100 = "name=AL100 flash=16384";
    const std::string be200 = "name=BE200 memory=nvr NVR0=0x1000 NVR1=0x1200";

    std::atomic<bool> done{false};
    std::thread reloader([&] {
        // Each round has a key not used before, "key0" to "key199", so every Select reloads. Even
        // rounds choose AL100 and odd rounds BE200.
        for (int round = 0; round < 200; ++round)
            m_catalogue.Select(wxString::Format("key%d", round), round % 2 ? "BE200" : "AL100");
        done = true;
    });
    // Failures are counted and returned, and the main thread checks the sums at the end. The two
    // readers ask for different names and so keep pushing each other out of the one-entry cache.
    const auto reader = [&](const wxString& name, const std::string& expected) {
        int failures = 0;
        // The body comes before the test, so a reader checks at least once even if the reloader
        // has already finished.
        do {
            const std::vector<DeviceList> families = m_catalogue.GetFamilies();
            // The size is tested first: with fewer than two families the || stops before
            // families[0] or families[1] is touched.
            failures += families.size() != 2 || Render(families[0]) != alphaFamily ||
                        Render(families[1]) != betaFamily;
            failures += Render(m_catalogue.FindDescription(name)) != expected;
            const std::string current = Render(m_catalogue.GetCurrentDescription());
            // Either device may be current at this moment, as the reloader alternates between
            // them; any other text is a failure.
            failures += current != al100 && current != be200;
        } while (!done);
        return failures;
    };
    // A plain int is enough: alphaReader writes it, and it is read only after the join below.
    int alphaFailures = 0;
    std::thread alphaReader([&] { alphaFailures = reader("AL100X", al100); });
    // This thread is the second reader. It returns once the reloader has set done, so the joins
    // below do not wait on a running loop.
    const int betaFailures = reader("BE200", be200);
    reloader.join();
    alphaReader.join();
    EXPECT_EQ(alphaFailures, 0);
    EXPECT_EQ(betaFailures, 0);
}

} // namespace
