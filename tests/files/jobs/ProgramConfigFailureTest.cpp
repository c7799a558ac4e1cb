// Configurations that cannot be used: each fails its load whole, leaves an
// empty record and is never written to.

#include "ConfigFixture.h"
#include "ScratchFolder.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Puts ProgramConfigFile through loads and saves that have to fail. Most tests write a text into a
// scratch folder, load it and pass the result to ExpectFailedLoad, or look for the expected words
// in the error detail; two of the tables also try a save afterwards and compare the file's bytes.
// The rest cut a good job at each length, load a bad file over a good one, and make a save fail
// through a file size limit or a removed folder. After a failed save the same object is asked to
// save the same record again, which shows what state the failure left it in.
struct FailingText {
    const char* what;
    // A std::string rather than a pointer, because the nesting rows are put together at start-up
    // and a pointer into those temporaries would dangle.
    std::string text;
};

const FailingText kUnusableTexts[] = {
    {"an empty file", ""},
    {"an empty object", "{}"},
    {"only white space and a comment", "  \n// nothing\n"},
    {"an array", R"([{"ProgramSettings":{}}])"},
    {"a bare value", "42"},
    {"a document cut short", R"({"ProgramSettings":{"Verify":true})"},
    {"a typing slip", R"({"ProgramSettings":{"Verify":true "Programming":true}})"},
    {"text after the document", R"({"ProgramSettings":{}} {"ProgramSettings":{}})"},
    {"a flag that is an object", R"({"ProgramSettings":{"Verify":{}}})"},
    {"a flag that is a text", R"({"ProgramSettings":{"Verify":"true"}})"},
    {"an erase type that is a text", R"({"ProgramSettings":{"EraseType":"1"}})"},
    {"an erase type beyond 32 bits", R"({"ProgramSettings":{"EraseType":4294967296}})"},
    {"a name that is an array", R"({"ProgramSettings":{"MemoryDeviceName":["QZ"]}})"},
    {"settings that are a text", R"({"ProgramSettings":"all"})"},
    {"data lines that are an array", R"({"ProgramFlashData":["0x0","00"]})"},
    {"an address that is an object", R"({"ProgramEEPROMData":{"Address0":{},"Data0":""}})"},
    {"a data string holding a NUL", R"({"ProgramFlashData":{"Address0":"0","Data0":"0\u0000"}})"},
    {"a data string of odd length", R"({"ProgramFlashData":{"Address0":"0x0","Data0":"A5A"}})"},
    {"a data string that is not hexadecimal",
     R"({"ProgramFlashData":{"Address0":"0x0","Data0":"A5ZZ"}})"},
    {"data read from a flag", R"({"ProgramFlashData":{"Address0":"0x0","Data0":true}})"},
    {"an address that is not hexadecimal",
     R"({"ProgramEEPROMData":{"Address0":"0x08G00000","Data0":"A5"}})"},
    {"an address that is only a prefix", R"({"ProgramFlashData":{"Address0":"0x","Data0":"A5"}})"},
    {"an address past 32 bits", R"({"ProgramFlashData":{"Address0":"0x108000000","Data0":"A5"}})"},
    {"data without an address", R"({"ProgramFlashData":{"Address0":"","Data0":"A5"}})"},
    {"an erase type with a fraction", R"({"ProgramSettings":{"EraseType":1.5}})"},
    {"an erase type that is a flag", R"({"ProgramSettings":{"EraseType":true}})"},
    {"options that are a number", R"({"ProgramOptionsData":7})"},
    {"an option value that is an object", R"({"ProgramOptionsData":{"A":{}}})"},
    {"an option value too long for a value",
     R"({"ProgramOptionsData":{"A":"0x0123456789ABCDEF"}})"},
    {"nesting past the reader's limit", std::string(100000, '[') + std::string(100000, ']')},
    {"nesting past the limit inside an object",
     "{\"ProgramSettings\":" + std::string(5000, '[') + std::string(5000, ']') + "}"},
};

// Comparing with a default record catches a load that fails but leaves the fields it had already
// read. The caller passes the result it expects, so a missing file, a failed read and a bad text
// cannot stand in for one another.
void ExpectFailedLoad(const ProgramConfigFile& file, ConfigLoadResult result)
{
    EXPECT_FALSE(file.IsOk());
    EXPECT_EQ(file.GetLoadResult(), result);
    EXPECT_EQ(file.GetRecord(), ProgramConfigRecord());
}

TEST(ProgramConfigFailure, UnusableTextsFailTheLoadAndAreNeverWritten)
{
    // The record offered to the save is a good one, so a refusal can only come from the failed
    // load. Comparing the bytes afterwards shows that the user's broken file is still there to be
    // repaired by hand.
    const ScratchFolder scratch;
    for (const FailingText& row : kUnusableTexts) {
        SCOPED_TRACE(row.what);
        const wxString path = scratch.Write("bad.pcf", row.text);
        ProgramConfigFile file(path);
        ExpectFailedLoad(file, ConfigLoadResult::Unusable);
        // The detail has to open with the path, which other tests rely on when they cut the text
        // at its first colon.
        EXPECT_TRUE(file.GetErrorDetail().StartsWith(path + ": ")) << file.GetErrorDetail();
        EXPECT_EQ(file.SaveRecord(JobRecord()), ConfigSaveResult::NotLoaded);
        EXPECT_EQ(scratch.Read("bad.pcf"), row.text);
    }
}

TEST(ProgramConfigFailure, ErrorsSayWhereAndWhat)
{
    const ScratchFolder scratch;
    const struct {
        const char* text;
        const char* detail;
    } rows[] = {
        {"{\n\"ProgramSettings\": {\n\"Verify\": tru }}", "Line 3, Column 11"},
        {R"({"ProgramSettings":{"EraseType":"two"}})",
         "ProgramSettings/EraseType: \"two\" is not an integer"},
        {R"({"ProgramFlashData":{"Address0":"0","Data0":[1,2]}})",
         "ProgramFlashData/Data0: [1,2] is not a text"},
        {R"({"ProgramFlashData":{"Address0":"0","Data0":"00","Address1":"10","Data1":"A5A"}})",
         "ProgramFlashData/Data1: \"A5A\" has an odd number of digits"},
        {R"({"ProgramEEPROMData":{"Address0":"0","Data0":"00","Address1":"1O","Data1":"A5"}})",
         "ProgramEEPROMData/Address1: \"1O\" is not a hexadecimal address"},
        {R"({"ProgramSettings":{"EraseType":2.5}})",
         "ProgramSettings/EraseType: 2.5 is not an integer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const ProgramConfigFile file(scratch.Write("bad.pcf", row.text));
        // A search rather than a comparison, since the detail also holds the path of the scratch
        // file.
        EXPECT_NE(file.GetErrorDetail().find(row.detail), wxString::npos) << file.GetErrorDetail();
    }
}

// A data section read apart from JsonCpp must not move the place JsonCpp
// names for an error after it; a comment sends the same text through JsonCpp
// whole, which gives the true place.
TEST(ProgramConfigFailure, ErrorsAfterADataSectionSayTheSamePlace)
{
    const ScratchFolder scratch;
    const char* const sections[] = {
        "{\n\t\t\"Address0\" : \"0x00000000\",\n\t\t\"Data0\" : \"00AB\"\n\t}",
        "{\r\n\t\"Address0\" : \"0\",\r\n\t\"Data0\" : \"00\"\r\n   }",
        "{\"Address0\":\"0x10\",\r \"Data0\":\"01\"\n,\"Address1\":\"0x11\",\"Data1\":\"\"}",
        "{ \"Address0\" : \"0x00000000\", \"Data0\" : \"FF\" }",
    };
    // The sections differ in line ends: LF, CR LF, a lone CR mixed with LF, and none at all. Each
    // of these affects how lines and columns are counted up to the fault.
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        const std::string text = std::string("{\n\"ProgramFlashData\": ") + section +
                                 ", \"ProgramSettings\": {\"Verify\": tru }}";
        const ProgramConfigFile scanned(scratch.Write("scanned.pcf", text));
        // The comment goes after the fault, so it cannot move the place being compared.
        const ProgramConfigFile whole(scratch.Write("whole.pcf", text + "\n// read whole"));
        // Cuts off the path, which differs between the two files.
        const wxString detail = scanned.GetErrorDetail().AfterFirst(':');
        // Without this check two details that both lack a place could agree and pass.
        EXPECT_NE(detail.find("Line "), wxString::npos) << detail;
        EXPECT_EQ(detail, whole.GetErrorDetail().AfterFirst(':'));
    }
}

// A data section laid out as a save lays it out, so the reader that takes
// saved files a piece at a time meets each fault before the others do.
std::string SavedSection(const char* section, const std::vector<std::string>& members)
{
    // Members are joined in the order given and nothing is checked, so a row can leave one out,
    // repeat it or misnumber it. The settings that follow are valid, which leaves the section as
    // the only fault.
    std::string text = std::string("{\n\t\"") + section + "\" : \n\t{";
    for (size_t i = 0; i < members.size(); ++i)
        text += (i == 0 ? "\n\t\t" : ",\n\t\t") + members[i];
    return text + "\n\t},\n\t\"ProgramSettings\" : \n\t{\n\t\t\"Verify\" : true\n\t}\n}\n";
}

std::string Address(size_t line, uint32_t value)
{
    // The text needs 11 characters: the prefix, eight digits and the terminator. Address(1, 0x11)
    // gives "Address1" : "0x00000011".
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return "\"Address" + std::to_string(line) + "\" : \"" + text + "\"";
}

std::string Data(size_t line, const char* bytes)
{
    return "\"Data" + std::to_string(line) + "\" : \"" + bytes + "\"";
}

// Lines that are not whole, or not numbered from 0 without a gap, would be
// dropped on the way in, and the job would then program and verify without
// them as a success: the load fails and names the entry.
TEST(ProgramConfigFailure, DataSectionsOfBrokenLinesAreRefusedByName)
{
    const ScratchFolder scratch;
    const char* const kFlash = ConfigSection::kFlashData;
    const struct {
        const char* what;
        std::string text;
        const char* detail;
    } rows[] = {
        {"the last line without its address",
         SavedSection(kFlash,
                      {Address(0, 0x08000000), Address(1, 0x08000002), Address(2, 0x08000004),
                       Data(0, "0102"), Data(1, "0304"), Data(2, "0506"), Data(3, "0708")}),
         "ProgramFlashData: Data3 has no Address3"},
        {"the last line without its data",
         SavedSection(kFlash, {Address(0, 0x08000000), Address(1, 0x08000002), Data(0, "0102")}),
         "ProgramFlashData: Address1 has no Data1"},
        {"data without any address",
         SavedSection(ConfigSection::kEepromData, {Data(0, "01"), Data(1, "02"), Data(2, "03")}),
         "ProgramEEPROMData: Data0 has no Address0"},
        {"a lone data line", SavedSection(kFlash, {Data(0, "01")}),
         "ProgramFlashData: Data0 has no Address0"},
        {"a gap in the numbering",
         SavedSection(kFlash, {Address(0, 0x10), Address(2, 0x12), Data(0, "01"), Data(2, "03")}),
         "ProgramFlashData: no Address1 or Data1 before Address2"},
        {"lines that start past 0",
         SavedSection(kFlash, {Address(1, 0x11), Address(2, 0x12), Data(1, "02"), Data(2, "03")}),
         "ProgramFlashData: no Address0 or Data0 before Address1"},
        {"a number given twice",
         SavedSection(kFlash, {Address(0, 0x10), Address(1, 0x11), Address(1, 0x12), Data(0, "01"),
                               Data(1, "02")}),
         "Duplicate key: 'Address1'"},
        {"a number too large to hold",
         SavedSection(kFlash, {Address(0, 0x10), Data(0, "01"),
                               "\"Address99999999999999999999999\" : \"0x00000011\"",
                               "\"Data99999999999999999999999\" : \"02\""}),
         "ProgramFlashData: no Address1 or Data1 before Address99999999999999999999999"},
        {"a number with a leading zero",
         SavedSection(kFlash, {Address(0, 0x10), Data(0, "01"), "\"Address01\" : \"0x00000011\"",
                               "\"Data01\" : \"02\""}),
         "ProgramFlashData: Address01 is not a line's Address or Data"},
        {"a member of another name",
         SavedSection(kFlash, {Address(0, 0x10), Data(0, "01"), "\"Note\" : \"x\""}),
         "ProgramFlashData: Note is not a line's Address or Data"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const wxString path = scratch.Write("bad.pcf", row.text);
        ProgramConfigFile file(path);
        ExpectFailedLoad(file, ConfigLoadResult::Unusable);
        EXPECT_NE(file.GetErrorDetail().find(row.detail), wxString::npos) << file.GetErrorDetail();
        EXPECT_EQ(file.SaveRecord(JobRecord()), ConfigSaveResult::NotLoaded);
        EXPECT_EQ(scratch.Read("bad.pcf"), row.text);
    }
}

TEST(ProgramConfigFailure, EveryCutBeforeTheEndFailsTheLoad)
{
    const ScratchFolder scratch;
    const std::string whole = ReadTestData("config/job.pcf");
    // The brace at rfind is itself left out when length equals its position, so the longest cut
    // lacks just that last brace. One character more would complete the document and the load
    // could succeed.
    for (size_t length = 0; length <= whole.rfind('}'); ++length) {
        SCOPED_TRACE(length);
        const ProgramConfigFile file(scratch.Write("cut.pcf", whole.substr(0, length)));
        // Stops at the first length that loads, as one mistake would otherwise be reported for
        // many cuts.
        ASSERT_FALSE(file.IsOk());
    }
}

TEST(ProgramConfigFailure, MissingAndUnreadableFilesFailDistinctly)
{
    const ScratchFolder scratch;
    // Writing a file inside it makes folder.pcf a folder. A folder and an empty name are both
    // expected to count as not found, like a path that does not exist.
    scratch.Write("folder.pcf/inside", "");
    ExpectFailedLoad(ProgramConfigFile(scratch.PathOf("missing.pcf")), ConfigLoadResult::NotFound);
    ExpectFailedLoad(ProgramConfigFile(scratch.PathOf("folder.pcf")), ConfigLoadResult::NotFound);
    ExpectFailedLoad(ProgramConfigFile(""), ConfigLoadResult::NotFound);
    // A file that exists but whose read fails, whoever runs the test.
    ExpectFailedLoad(ProgramConfigFile("/proc/self/mem"), ConfigLoadResult::OpenFailed);
}

TEST(ProgramConfigFailure, AFailedLoadDropsTheJobLoadedBefore)
{
    const ScratchFolder scratch;
    const wxString good = scratch.Write("good.pcf", ReadTestData("config/job.pcf"));
    ProgramConfigFile file(good);
    ASSERT_TRUE(file.IsOk());
    // The same object is loaded again, so the record must be emptied by the second load and not
    // merely never filled. The file name moves on to the failed file, while the job of the first
    // one is gone.
    EXPECT_FALSE(file.Load(scratch.Write("bad.pcf", "{")));
    ExpectFailedLoad(file, ConfigLoadResult::Unusable);
    EXPECT_EQ(file.GetFileName(), scratch.PathOf("bad.pcf"));
}

// Lets the process write at most `bytes` to any file while it lives, as a
// full disk would.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered: SIGXFSZ ends the process by default,
    // whereas with it ignored a write past the limit returns an error that the save can report.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowers the soft limit alone. A process without privileges cannot raise its hard limit
        // again, so lowering that would make the destructor's restore fail.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse: the limit goes back first, so no write can meet the low limit with
        // the default signal action in place.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

TEST(ProgramConfigFailure, ASaveThatCannotFinishLeavesTheOldFileWhole)
{
    const ScratchFolder scratch;
    const std::string before = ReadTestData("config/job.pcf");
    const wxString path = scratch.Write("job.pcf", before);
    ProgramConfigFile file(path);
    ProgramConfigRecord changed = JobRecord();
    // 64 lines are far more than the 256 bytes allowed below: one address member alone takes about
    // 25 characters, or some 1600 for all of them.
    changed.ProgramFlashData =
        std::vector<ShapeData>(64, DataLine("0x08000000", {"AA", "BB", "CC", "DD"}));
    {
        // The limit covers the whole process, so it is kept to this block; the checks after it and
        // the second save run without it.
        const FileSizeLimit diskFull(256);
        EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::WriteFailed);
    }
    EXPECT_EQ(scratch.Read("job.pcf"), before);
    wxArrayString files;
    // Exactly one file may remain, the job itself.
    EXPECT_EQ(wxDir::GetAllFiles(scratch.Path(), &files), 1u) << "a temporary file was left";
    // With room on the disk again, saving the same record writes it.
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    EXPECT_NE(scratch.Read("job.pcf"), before);
}

TEST(ProgramConfigFailure, ASaveIntoAFolderThatIsGoneFails)
{
    const ScratchFolder scratch;
    const wxString path = scratch.Write("sub/job.pcf", ReadTestData("config/job.pcf"));
    ProgramConfigFile file(path);
    ASSERT_TRUE(file.IsOk());
    ASSERT_TRUE(wxFileName::Rmdir(scratch.PathOf("sub"), wxPATH_RMDIR_RECURSIVE));
    // The record must differ from the loaded one, or the save would have nothing to write and
    // would never meet the missing folder.
    ProgramConfigRecord changed = JobRecord();
    changed.Verify = false;
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::WriteFailed);
    // Saving the same record again, once the folder is back, writes it.
    ASSERT_TRUE(wxFileName::Mkdir(scratch.PathOf("sub")));
    // The folder comes back empty, so this save has to create the file instead of replacing it.
    // Written rather than Unchanged shows that the failed save did not count the record as stored;
    // the last save below is Unchanged because this one succeeded.
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    EXPECT_FALSE(ProgramConfigFile(path).GetRecord().Verify);
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Unchanged);
}

} // namespace
