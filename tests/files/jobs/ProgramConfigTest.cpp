// Program configurations read, written back and read again.

#include "ConfigFixture.h"
#include "ScratchFolder.h"
#include "jobs/ProgramConfigDocument.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>

namespace {

// A record as it reads back from the file: option lines hold the text they
// were stored as, and a choice's index is not read back.
ProgramConfigRecord AsStored(ProgramConfigRecord record)
{
    for (ShapeData& option : record.ProgramOptionsData) {
        // The text must be taken before the index is cleared, since a choice is stored by its
        // index: RESET_PIN with index 2 becomes "S:2", but would become "S:0" if choice were
        // zeroed first.
        option.bytes = {ByteText(OptionValueText(option))};
        option.choice = 0;
    }
    return record;
}

// Each test gets its own fixture and so a fresh copy of the sample job, which it may overwrite
// freely.
class ProgramConfigTest : public ::testing::Test {
protected:
    // Must stay declared before m_path, whose initializer already writes into this folder; members
    // are initialized in order of declaration.
    ScratchFolder m_scratch;
    wxString m_path = m_scratch.Write("job.pcf", ReadTestData("config/job.pcf"));

    std::string FileText() const { return m_scratch.Read("job.pcf"); }
    // Loads through a new object, so the answer comes from the file and not from a record still
    // held in memory. A load that failed would give an empty record and show up in the comparison.
    ProgramConfigRecord ReadBack() const { return ProgramConfigFile(m_path).GetRecord(); }
};

TEST_F(ProgramConfigTest, ReadsEveryFieldOfAJob)
{
    const ProgramConfigFile file(m_path);
    EXPECT_TRUE(file.IsOk());
    EXPECT_EQ(file.GetLoadResult(), ConfigLoadResult::Loaded);
    EXPECT_EQ(file.GetErrorDetail(), "");
    EXPECT_EQ(file.GetFileName(), m_path);
    // JobRecord() has to match config/job.pcf field by field; a change to one needs the same
    // change to the other.
    EXPECT_EQ(file.GetRecord(), JobRecord());
}

TEST_F(ProgramConfigTest, AChangedRecordReadsBackAsWritten)
{
    // Begins with a default record and not the sample job, so fields left alone here must also
    // replace what the file held. The quotes, the backslashes and the two-byte UTF-8 character
    // test escaping, and the data rows include an empty line and lower-case digits that must come
    // back as they were.
    ProgramConfigRecord changed;
    changed.MemoryDeviceName = "MR3264";
    changed.BlankCheck = true;
    changed.EraseType = EraseMode::Bank;
    changed.ProgramTimes = "3";
    changed.EncryptEnable = true;
    changed.EncryptString = "secret \"quoted\" \xC3\xA9";
    changed.SpecifiedAddress = "0x00001000";
    changed.SpecifiedData = "0xFFFFFFFF";
    changed.SpecifiedIncreaseEnable = true;
    changed.UserExternalPower = true;
    changed.TargetFile = "C:\\jobs\\image.hex";
    // Data rows hold hexadecimal texts only: anything else fails the load.
    changed.ProgramFlashData = {DataLine("0x00000000", {"DE", "AD"}), DataLine("", {}),
                                DataLine("10", {"0a", "Bc"})};
    changed.ProgramEEPROMData = {DataLine("0x00400000", {"01"})};
    changed.ProgramOptionsData = {OptionLine("RESET_PIN", "S:1", false, 2),
                                  OptionLine("USER_BYTE", "", true)};

    ProgramConfigFile file(m_path);
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    // The object keeps the record as it was given, with choice index 2 and the text "S:1". The
    // file holds just the stored text, which is why the next check goes through AsStored.
    EXPECT_EQ(file.GetRecord(), changed);
    EXPECT_EQ(ReadBack(), AsStored(changed));
}

TEST_F(ProgramConfigTest, AnUnchangedRecordWritesNothing)
{
    const std::string before = FileText();
    ProgramConfigFile file(m_path);
    // The bytes are compared as well, because a rewrite with the same values could still alter the
    // layout.
    EXPECT_EQ(file.SaveRecord(file.GetRecord()), ConfigSaveResult::Unchanged);
    EXPECT_EQ(FileText(), before);
}

TEST_F(ProgramConfigTest, EveryFieldCountsAsAChange)
{
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(ProgramConfigRecord&);
    } rows[] = {
        {"Programming", [](ProgramConfigRecord& r) { r.Programming = false; }},
        {"EraseType", [](ProgramConfigRecord& r) { r.EraseType = EraseMode::None; }},
        {"SpecifiedData", [](ProgramConfigRecord& r) { r.SpecifiedData = "5B"; }},
        {"TargetFile", [](ProgramConfigRecord& r) { r.TargetFile.clear(); }},
        // Rows are immutable: an edit builds a new list.
        {"a Flash byte",
         [](ProgramConfigRecord& r) {
             std::vector<ShapeData> lines = r.ProgramFlashData.ToLines();
             lines[1].bytes[1] = "03";
             r.ProgramFlashData = lines;
         }},
        {"an EEPROM address",
         [](ProgramConfigRecord& r) {
             std::vector<ShapeData> lines = r.ProgramEEPROMData.ToLines();
             lines[0].address = "0x0";
             r.ProgramEEPROMData = lines;
         }},
        {"an option value",
         [](ProgramConfigRecord& r) { r.ProgramOptionsData[1].bytes[0] = "0x2F"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before has saved its change into the same file, so the sample job is put back;
        // otherwise changes would pile up and the read-back would differ by more than one field.
        m_scratch.Write("job.pcf", ReadTestData("config/job.pcf"));
        ProgramConfigRecord changed = JobRecord();
        row.change(changed);
        ProgramConfigFile file(m_path);
        EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
        // Only a changed option list is written again.
        const bool optionsWritten = changed.ProgramOptionsData != JobRecord().ProgramOptionsData;
        // With the options untouched the file keeps its own option texts, and the record reads
        // back exactly. Changing one option rewrites the list, so what comes back is each option's
        // stored text with index 0.
        EXPECT_EQ(ReadBack(), optionsWritten ? AsStored(changed) : changed);
    }
}

TEST_F(ProgramConfigTest, AnEmptiedDataListKeepsWhatTheFileHeld)
{
    ProgramConfigRecord changed = JobRecord();
    changed.ProgramEEPROMData = SharedRows();
    // Changing Verify in the same save proves that the file was written, so the EEPROM lines found
    // afterwards were kept on purpose and not left by a save that did nothing.
    changed.Verify = false;
    ProgramConfigFile file(m_path);
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    // Memory and file differ from here on: the object reports the empty list it was given, while a
    // fresh load still finds the old lines.
    EXPECT_TRUE(file.GetRecord().ProgramEEPROMData.empty());
    ProgramConfigRecord readBack = ReadBack();
    EXPECT_FALSE(readBack.Verify);
    EXPECT_EQ(readBack.ProgramEEPROMData, JobRecord().ProgramEEPROMData);

    // Also when the lines kept were written by a save before.
    const std::vector<ShapeData> written = {DataLine("0x10", {"01"})};
    changed.ProgramEEPROMData = written;
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    changed.ProgramEEPROMData = SharedRows();
    changed.Verify = true;
    EXPECT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    // The line at 0x10 has to survive, not the lines of the sample job: what is kept is what the
    // file held last.
    readBack = ReadBack();
    EXPECT_TRUE(readBack.Verify);
    EXPECT_EQ(readBack.ProgramEEPROMData, written);
}

TEST_F(ProgramConfigTest, KeepsCommentsAndWritesMembersInKeyOrderWithTabs)
{
    ProgramConfigRecord changed = JobRecord();
    // Eleven lines are the fewest that reach Address10. Keys are ordered as texts, so it comes
    // before Address2 because '1' sorts before '2'; with ten lines or fewer, text order and number
    // order are the same.
    changed.ProgramFlashData = std::vector<ShapeData>(11, DataLine("0x00000000", {"00"}));
    ProgramConfigFile file(m_path);
    ASSERT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    const std::string text = FileText();
    EXPECT_NE(text.find("// A small job"), std::string::npos);
    EXPECT_LT(text.find("\"Address10\""), text.find("\"Address2\""));
    EXPECT_LT(text.find("\"ProgramEEPROMData\""), text.find("\"ProgramFlashData\""));
    EXPECT_LT(text.find("\"ProgramOptionsData\""), text.find("\"ProgramSettings\""));
    EXPECT_NE(text.find("\n\t\"ProgramSettings\" : \n\t{\n\t\t\"BlankCheck\" : false,"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
}

TEST_F(ProgramConfigTest, AMissingSectionIsWrittenBackAsNull)
{
    m_scratch.Write("job.pcf", "{\"ProgramSettings\": {\"Verify\": true}}");
    ProgramConfigFile file(m_path);
    ASSERT_TRUE(file.IsOk());
    // Taken from the file and not from JobRecord(), so the data lists stay empty and the missing
    // section has nothing to write. The final comparison also shows that a null section loads
    // again as an empty list.
    ProgramConfigRecord changed = file.GetRecord();
    changed.Verify = false;
    ASSERT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    EXPECT_NE(FileText().find("\"ProgramFlashData\" : null"), std::string::npos);
    EXPECT_EQ(ReadBack(), changed);
}

TEST_F(ProgramConfigTest, DataMembersBecomeLinesOfTwoCharacterBytes)
{
    // Addresses are kept as texts: the number 16 becomes "16" and is not turned into hexadecimal,
    // and 1234 becomes the bytes "12" and "34". A null address with empty data still makes one
    // line, whereas an object without members makes none.
    const struct {
        const char* what;
        const char* section;
        std::vector<ShapeData> expected;
    } rows[] = {
        {"lower-case digits and an address without prefix",
         R"({"Address0":"8000","Data0":"abCD"})",
         {DataLine("8000", {"ab", "CD"})}},
        {"lines are found by number, not by position",
         R"({"Data1":"02","Address0":"0x0","Data0":"01","Address1":"0x70"})",
         {DataLine("0x0", {"01"}), DataLine("0x70", {"02"})}},
        {"numbers convert to texts",
         R"({"Address0":16,"Data0":1234})",
         {DataLine("16", {"12", "34"})}},
        {"null reads as an empty text", R"({"Address0":null,"Data0":""})", {DataLine("", {})}},
        {"an empty object is no line", "{}", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_scratch.Write("job.pcf", std::string("{\"ProgramFlashData\":") + row.section + "}");
        const ProgramConfigFile file(m_path);
        ASSERT_TRUE(file.IsOk()) << file.GetErrorDetail();
        EXPECT_EQ(file.GetRecord().ProgramFlashData, row.expected);
    }
}

TEST(ProgramConfigOptions, LinesAreStoredByTheirValueTextAndLiteralFlag)
{
    // For a choice the index decides and the text is ignored, so "0x02" with index 2 is stored as
    // "S:2". Empty text is the exception: it overrides the index, so index 5 gives "S:0", and an
    // empty literal gives "0x00".
    const struct {
        const char* what;
        ShapeData option;
        const char* stored;
    } rows[] = {
        {"a literal value as it is", OptionLine("A", "0x1F", true), "0x1F"},
        {"a choice by its index", OptionLine("A", "S:1", false, 3), "S:3"},
        {"a choice whose text says otherwise", OptionLine("A", "0x02", false, 2), "S:2"},
        {"an empty literal", OptionLine("A", "", true, 5), "0x00"},
        {"an empty choice", OptionLine("A", "", false, 5), "S:0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(OptionValueText(row.option), row.stored);
    }
}

TEST_F(ProgramConfigTest, OptionTextsReadBackAsLiteralUnlessTheyHoldAnS)
{
    m_scratch.Write("job.pcf",
                    R"({"ProgramOptionsData":{"c":"S:3","b":"s:2","a":"0x1F","d":"","e":7}})");
    ProgramConfigFile file(m_path);
    ASSERT_TRUE(file.IsOk()) << file.GetErrorDetail();
    // Options come back in key order, a to e, though the file lists c first. An s of either case
    // marks a choice; an empty text and the number 7, read as "7", are literals.
    const std::vector<ShapeData> expected = {
        OptionLine("a", "0x1F", true), OptionLine("b", "s:2", false), OptionLine("c", "S:3", false),
        OptionLine("d", "", true), OptionLine("e", "7", true)};
    EXPECT_EQ(file.GetRecord().ProgramOptionsData, expected);

    // The choice index was not read, so a save stores index 0 unless the
    // window set it meanwhile.
    ProgramConfigRecord changed = file.GetRecord();
    changed.Verify = true;
    // Index 0 is option a because of the key order. This edit is what causes the option list to be
    // written again; a change to Verify alone would leave "S:3" in the file.
    changed.ProgramOptionsData[0].bytes[0] = "0x2F";
    ASSERT_EQ(file.SaveRecord(changed), ConfigSaveResult::Written);
    const std::string text = m_scratch.Read("job.pcf");
    // Option c was not touched, yet its stored text goes from "S:3" to "S:0", as the whole list is
    // rewritten from the indexes in memory.
    EXPECT_NE(text.find("\"c\" : \"S:0\""), std::string::npos);
    EXPECT_NE(text.find("\"a\" : \"0x2F\""), std::string::npos);
}

} // namespace
