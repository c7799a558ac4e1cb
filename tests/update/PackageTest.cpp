// Unpacking an update package: what a good package becomes in the staging
// folder, and every kind of entry that refuses the whole package.

#include "PackageUnpacker.h"
#include "ScratchFolder.h"
#include "UpdateFixture.h"
#include "ZipBuilder.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

// One unpacking in a scratch folder of its own: the package lies at the top and the "staging"
// folder beside it. An entry that climbs one step out of staging would therefore land next to the
// package, where ExpectNothingOutsideStaging finds it.
struct UnpackRun {
    ScratchFolder scratch;
    PackageResult result;

    // The unpacking is done once the object exists, so a test only looks at the result. The checks
    // here are EXPECT because the fatal ASSERT forms cannot be used in a constructor.
    UnpackRun(const std::string& zip, const PackageLimits& limits = PackageLimits())
    {
        const wxString package = scratch.Write("updatePackage.zip", zip);
        EXPECT_TRUE(wxFileName::Mkdir(scratch.PathOf("staging"), 0755));
        result = UnpackUpdatePackage(package, scratch.PathOf("staging"), limits);
    }
    // Outside the staging folder only the package itself may be there.
    void ExpectNothingOutsideStaging() const
    {
        // Without wxDIR_DIRS the listing does not go down into folders, so whatever was unpacked
        // into staging is not counted.
        wxArrayString top;
        wxDir::GetAllFiles(scratch.Path(), &top, wxEmptyString, wxDIR_FILES);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_TRUE(top[0].EndsWith("/updatePackage.zip"));
    }
};

TEST(UpdatePackage, AGoodPackageLandsInTheStagingFolder)
{
    // The entries cover the spellings that are accepted and tidied: backslashes become slashes,
    // repeated slashes count as one and a leading "./" is dropped. The mode 0104755 is a regular
    // file (0100000) with setuid (04000) and 0755. Only "app/" has a folder entry, so the other
    // folders have to be made on the way.
    const UnpackRun run(BuildZip({
        {"velkprog", "new program", 0104755},
        {"app/", "", 040755},
        {"app/config/default.pcf", "{}"},
        {"app\\device\\QZ8\\a.dvc", "backslashes"},
        {"app//resource///b.png", "doubled"},
        {"./app/language.mo", "texts"},
    }));
    ASSERT_TRUE(run.result.ok) << run.result.reason;
    run.ExpectNothingOutsideStaging();
    // The list is sorted and names files only, which is why the entry "app/" does not appear in
    // it.
    const std::vector<std::string> expected = {"app/config/default.pcf", "app/device/QZ8/a.dvc",
                                               "app/language.mo", "app/resource/b.png", "velkprog"};
    EXPECT_EQ(TreeOf(run.scratch.PathOf("staging/")), expected);
    EXPECT_EQ(run.scratch.Read("staging/app/device/QZ8/a.dvc"), "backslashes");
    EXPECT_EQ(run.scratch.Read("staging/velkprog"), "new program");
    // No setuid from the archive; the installation gives the executable its mode.
    struct stat status;
    ASSERT_EQ(stat(run.scratch.PathOf("staging/velkprog").fn_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(UpdatePackage, RefusedPackagesWriteNothingOutsideAndNameTheReason)
{
    struct Case {
        const char* what;
        std::string zip;
        const char* reason;
        PackageLimits limits;
    };
    // 5000 bytes against a limit of 4096, and below three entries against a limit of two, so both
    // packages pass their limit while being otherwise well formed.
    const std::string big(5000, 'x');
    PackageLimits small;
    small.maxTotalBytes = 4096;
    PackageLimits few;
    few.maxEntries = 2;
    // The name with the NUL is given its length, 8 + 1 + 4 = 13, because a plain literal would end
    // at the NUL. The modes 0120777 and 0020644 mark a symbolic link and a character device. The
    // last row keeps 40 bytes and so loses the record at the archive's end, from which a zip's
    // directory is found.
    const std::vector<Case> cases = {
        {"a parent step", BuildZip({{"../evil", "x"}}), "leads out of the folder", {}},
        {"a parent step inside", BuildZip({{"app/../../evil", "x"}}), "leads out", {}},
        {"a parent step between backslashes",
         BuildZip({{"app\\..\\..\\evil", "x"}}),
         "leads out",
         {}},
        {"an absolute path", BuildZip({{"/tmp/evil", "x"}}), "is an absolute path", {}},
        {"an absolute Windows path", BuildZip({{"\\evil", "x"}}), "is an absolute path", {}},
        {"a drive", BuildZip({{"C:evil", "x"}}), "names a drive", {}},
        {"a NUL in the name",
         BuildZip({{std::string("velkprog\0.txt", 13), "x"}}),
         "holds a NUL character",
         {}},
        {"an empty name", BuildZip({{"", "x"}}), "has no name", {}},
        {"a link", BuildZip({{"app/device", "/etc", 0120777}}), "is a link", {}},
        {"a device node", BuildZip({{"dev", "", 0020644}}), "neither a file nor a folder", {}},
        {"a good entry before a link",
         BuildZip({{"a.txt", "ok"}, {"b", "/etc/passwd", 0120777}}),
         "is a link",
         {}},
        {"too much data", BuildZip({{"big", big}}), "more than the allowed size", small},
        {"too many entries", BuildZip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), "too many entries",
         few},
        {"an entry named twice",
         BuildZip({{"a", "first"}, {"a", "second"}}),
         "cannot be written",
         {}},
        {"a damaged entry", BuildZip({{"a", "data", 0100644, true}}), "damaged", {}},
        {"no zip at all", std::string("PK but nothing else"), "not a zip archive", {}},
        {"cut short", BuildZip({{"a", "data"}}).substr(0, 40), "not a zip archive", {}},
    };
    // Each row gets a new scratch folder, so nothing left by one package can hide or cause a
    // failure in the next.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const UnpackRun run(row.zip, row.limits);
        EXPECT_FALSE(run.result.ok);
        EXPECT_NE(run.result.reason.Find(row.reason), wxNOT_FOUND) << run.result.reason;
        run.ExpectNothingOutsideStaging();
    }
}

// Records what a package hands over, with as much free space as a test says.
class RecordingSink : public PackageSink {
public:
    // The sink touches no disk and accepts all it is given, so a refusal in these tests comes from
    // ReadUpdatePackage and not from a failed write.
    explicit RecordingSink(std::uint64_t freeBytes) : m_free(freeBytes) {}
    bool AddFolder(const wxString&) override { return true; }
    bool BeginFile(const wxString& path) override
    {
        files.push_back(path);
        return true;
    }
    bool WriteFile(const char*, size_t length) override
    {
        bytes += length;
        return true;
    }
    bool EndFile() override { return true; }
    // The figure stays the same however much is written, so the reader is judged by what it
    // compares with the free space and not by a shrinking disk.
    std::uint64_t FreeBytes() const override { return m_free; }

    std::vector<wxString> files;
    std::uint64_t bytes = 0;

private:
    std::uint64_t m_free;
};

// A small package may declare, and unpack to, far more than the update
// folder holds: it is refused from its directory before any file is begun,
// and no entry is written past the size it declares.
TEST(UpdatePackage, OversizedPackagesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::vector<ZipEntrySpec> entries;
        std::uint64_t freeBytes;
        const char* reason;
        // False for a package whose directory looks harmless, so that the fault shows only while
        // its data is unpacked and a file may have been begun by then.
        bool fromDirectory = true;
    };
    constexpr std::int64_t kGiB = 1024 * 1024 * 1024;
    PackageLimits limits;
    limits.maxTotalBytes = 4096;
    // UINT64_MAX takes the free space out of play, so only the 4096 limit can refuse. Three
    // entries of 2000 bytes pass it singly but come to 6000 together. In the third row 300 + 300 =
    // 600 is within the limit but over the 500 bytes free. The last entry declares 10 bytes and
    // holds 3000, so it passes both checks of the directory.
    const std::vector<Case> cases = {
        {"an entry declaring 1 GiB after a good one",
         {{"a.txt", "small"}, {"bomb", std::string(1000, '0'), 0100644, false, kGiB}},
         UINT64_MAX,
         "\"bomb\" unpacks to 1073741824 bytes, more than the allowed size of 4096 bytes"},
        {"entries each small, together too large",
         {{"a", "1", 0100644, false, 2000},
          {"b", "2", 0100644, false, 2000},
          {"c", "3", 0100644, false, 2000}},
         UINT64_MAX,
         "it unpacks to 6000 bytes, more than the allowed size of 4096 bytes"},
        {"more than the free space",
         {{"a", std::string(300, 'a')}, {"b", std::string(300, 'b')}},
         500,
         "it unpacks to 600 bytes, more than the 500 bytes free in the update folder"},
        {"an entry holding more than it declares",
         {{"liar", std::string(3000, 'x'), 0100644, false, 10}},
         UINT64_MAX,
         "holds more than its directory declares",
         false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const std::string zip = BuildZip(row.entries);
        // The stream reads from the string's own memory without copying it, so the string has to
        // live as long as the stream.
        wxMemoryInputStream package(zip.data(), zip.size());
        RecordingSink sink(row.freeBytes);
        const PackageResult result = ReadUpdatePackage(package, sink, limits);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.Find(row.reason), wxNOT_FOUND) << result.reason;
        // This holds for the last row too: the data that runs past the declared 10 bytes is not
        // passed on even in part.
        EXPECT_EQ(sink.bytes, 0u) << "nothing past a declared size is written";
        if (row.fromDirectory) {
            EXPECT_TRUE(sink.files.empty()) << "refused before the first file";
        }
    }
}

TEST(UpdatePackage, AZipBombDeclaring1GiBLeavesTheStagingFolderEmpty)
{
    constexpr std::int64_t kGiB = 1024 * 1024 * 1024;
    // The harmless program comes first, so an empty staging folder shows that the sizes were
    // judged before any entry was unpacked. The size in the reason is that of the huge entry
    // alone; with the program's 11 bytes the sum would be 1073741835.
    const UnpackRun run(
        BuildZip({{"velkprog", "new program", 0100755},
                  {"app/device/huge.dvc", std::string(64 * 1024, '0'), 0100644, false, kGiB}}));
    EXPECT_FALSE(run.result.ok);
    EXPECT_NE(run.result.reason.Find("unpacks to 1073741824 bytes"), wxNOT_FOUND)
        << run.result.reason;
    EXPECT_TRUE(TreeOf(run.scratch.PathOf("staging/")).empty());
}

} // namespace
