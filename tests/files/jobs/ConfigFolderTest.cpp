// The configuration list as the window shows it: every entry but the
// template, sorted as a person sorts names.

#include "ScratchFolder.h"
#include "jobs/ConfigFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ConfigFolder, NamesAreListedInNaturalOrderIgnoringCase)
{
    const ScratchFolder scratch;
    for (const char* name : {"job10.pcf", "Job2.pcf", "job1.pcf", "beta.pcf", "Alpha.pcf",
                             "default.pcf", "job02b.pcf", "zeta", ".hidden.pcf"})
        scratch.Write(name, "{}");
    // The file inside makes "folder.pcf" a folder, and the expected list holds it: entries are not
    // limited to files.
    scratch.Write("folder.pcf/inside", "");
    // Runs of digits compare as numbers, 1 < 2 < 10, so job10 follows job02b. Job2 and job02b
    // share the number 2, and the extra "b" decides. Names without .pcf, such as zeta, are listed
    // too.
    const std::vector<wxString> expected = {".hidden.pcf", "Alpha.pcf", "beta.pcf",
                                            "folder.pcf",  "job1.pcf",  "Job2.pcf",
                                            "job02b.pcf",  "job10.pcf", "zeta"};
    EXPECT_EQ(ListConfigNames(scratch.Path()), expected);
    EXPECT_TRUE(ListConfigNames(scratch.PathOf("missing")).empty());
}

TEST(ConfigFolder, NaturalComparisonIsATotalOrder)
{
    // "job02" and "job2" have equal numbers, so the exact text decides and '0' sorts before '2'.
    // The last row has runs of 20 and 21 digits, too large for a 64-bit integer, so converting
    // them to one would not do.
    const struct {
        const char* first;
        const char* second;
        int order;
    } rows[] = {
        {"job2", "job10", -1},
        {"job10", "job9", 1},
        {"Job2", "job2", -1}, // alike ignoring case: by exact text
        {"job02", "job2", -1},
        {"job2", "job2", 0},
        {"a", "B", -1},
        {"job", "job1", -1},
        {"x99999999999999999999", "x100000000000000000000", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " against " + row.second);
        EXPECT_EQ(CompareNamesNaturally(row.first, row.second), row.order);
        // Swapping the names must turn the sign around, or sorting could depend on the order the
        // names arrive in.
        EXPECT_EQ(CompareNamesNaturally(row.second, row.first), -row.order);
    }
}

} // namespace
