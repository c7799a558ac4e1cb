// Program configurations (JSON). A load either gives a whole, well-typed
// record or fails with IsOk false, an empty record, a reason, and a file that
// no save touches. A loaded record saved with a change reads back as the
// changed record.

#include "FuzzSupport.h"
#include "jobs/ProgramConfigFile.h"

#include <string>
#include <vector>

namespace {

// An odd number of characters leaves a single one at the end: "01A" is cut into "01" and "A". An
// empty piece fails wherever it stands, while a line without pieces passes.
void CheckDataLines(const std::vector<ShapeData>& lines)
{
    for (const ShapeData& line : lines) {
        for (size_t index = 0; index < line.bytes.size(); ++index) {
            const size_t length = line.bytes[index].size();
            FUZZ_CHECK(length == 2 || (length == 1 && index + 1 == line.bytes.size()),
                       "data is cut into two characters a byte, the last one may be one");
        }
    }
}

// The size check on each option comes before its first value is read. The order is strict, so a
// name that comes twice fails as well.
void CheckOptions(const std::vector<ShapeData>& options)
{
    for (size_t index = 0; index < options.size(); ++index) {
        const ShapeData& option = options[index];
        FUZZ_CHECK(option.bytes.size() == 1, "an option holds one value");
        // One S in either case is enough: "1F" must be literal, "1S" must not.
        FUZZ_CHECK(option.literal ==
                       (option.bytes[0].view().find_first_of("Ss") == std::string_view::npos),
                   "a value is literal unless it holds an S");
        FUZZ_CHECK(option.choice == 0, "the choice is not read back");
        FUZZ_CHECK(index == 0 || options[index - 1].name < option.name,
                   "options in ascending key order");
    }
}

// The changes a save must carry: a flag of the settings and a data section.
ProgramConfigRecord Changed(ProgramConfigRecord record)
{
    // Flipping the flag makes the result differ from any record passed in, even one that already
    // holds exactly the data line set below. Without that, the save could rightly answer
    // Unchanged.
    record.Programming = !record.Programming;
    ShapeData line;
    line.address = "0x00000000";
    line.bytes = {"01", "A0"};
    record.ProgramFlashData = {line};
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("job.pcf");
    const std::string text = AsText(data, size);
    scratch.Write(text);

    ProgramConfigFile file(scratch.Path());
    const ConfigLoadResult result = file.GetLoadResult();
    FUZZ_CHECK(file.IsOk() == (result == ConfigLoadResult::Loaded), "IsOk says whether it loaded");
    FUZZ_CHECK(result == ConfigLoadResult::Loaded || result == ConfigLoadResult::Unusable,
               "a readable file loads or is unusable");
    if (!file.IsOk()) {
        FUZZ_CHECK(file.GetRecord() == ProgramConfigRecord(),
                   "a failed load leaves an empty record");
        FUZZ_CHECK(!file.GetErrorDetail().empty(), "a failed load says why");
        // The record offered differs from the empty one in memory, so the refusal has to come from
        // the failed load and not from a lack of changes.
        FUZZ_CHECK(file.SaveRecord(Changed(ProgramConfigRecord())) == ConfigSaveResult::NotLoaded,
                   "a failed load is not saved over");
        FUZZ_CHECK(scratch.Read() == text, "the file stays as it was");
        return 0;
    }

    // A copy, so that it still holds the values as loaded when Changed builds on it after the
    // first save.
    const ProgramConfigRecord record = file.GetRecord();
    FUZZ_CHECK(file.GetErrorDetail().empty(), "a good load has nothing to explain");
    CheckDataLines(record.ProgramFlashData.ToLines());
    CheckDataLines(record.ProgramEEPROMData.ToLines());
    CheckOptions(record.ProgramOptionsData);
    // This has to run before the changed record is saved, while the file still holds the input
    // text that the next check compares.
    FUZZ_CHECK(file.SaveRecord(record) == ConfigSaveResult::Unchanged,
               "saving the record as loaded writes nothing");
    FUZZ_CHECK(scratch.Read() == text, "the file stays as it was");

    const ProgramConfigRecord changed = Changed(record);
    FUZZ_CHECK(file.SaveRecord(changed) == ConfigSaveResult::Written,
               "a changed record is written");
    // The second save must be measured against what was last written, not against what was first
    // loaded.
    FUZZ_CHECK(file.SaveRecord(changed) == ConfigSaveResult::Unchanged, "and only once");
    // A new object takes its values from the disk, so the comparison below tests the written text
    // and not the record that `file` keeps in memory.
    const ProgramConfigFile reread(scratch.Path());
    FUZZ_CHECK(reread.IsOk(),
               "a saved configuration loads: " + reread.GetErrorDetail().ToStdString());
    FUZZ_CHECK(reread.GetRecord() == changed, "a saved configuration reads back as saved");
    return 0;
}
