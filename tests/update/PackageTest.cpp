// Unpacking an update package: what a good package becomes in the staging
// folder, and every kind of entry that refuses the whole package.

#include "PackageUnpacker.h"
#include "ScratchFolder.h"
#include "UpdateFixture.h"
#include "ZipBuilder.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

struct UnpackRun {
    ScratchFolder scratch;
    PackageResult result;

    UnpackRun(const std::string& zip, const PackageLimits& limits = PackageLimits())
    {
        const wxString package = scratch.Write("updatePackage.zip", zip);
        EXPECT_TRUE(wxFileName::Mkdir(scratch.PathOf("staging"), 0755));
        result = UnpackUpdatePackage(package, scratch.PathOf("staging"), limits);
    }
    // Outside the staging folder only the package itself may be there.
    void ExpectNothingOutsideStaging() const
    {
        wxArrayString top;
        wxDir::GetAllFiles(scratch.Path(), &top, wxEmptyString, wxDIR_FILES);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_TRUE(top[0].EndsWith("/updatePackage.zip"));
    }
};

TEST(UpdatePackage, AGoodPackageLandsInTheStagingFolder)
{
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
    const std::string big(5000, 'x');
    PackageLimits small;
    small.maxTotalBytes = 4096;
    PackageLimits few;
    few.maxEntries = 2;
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
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const UnpackRun run(row.zip, row.limits);
        EXPECT_FALSE(run.result.ok);
        EXPECT_NE(run.result.reason.Find(row.reason), wxNOT_FOUND) << run.result.reason;
        run.ExpectNothingOutsideStaging();
    }
}

} // namespace
