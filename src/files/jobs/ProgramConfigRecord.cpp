#include "jobs/ProgramConfigRecord.h"

#include <tuple>

namespace {

// Everything but the three data lists, so that saving can tell a change of the
// settings apart from a change of the data.
template <class Record>
auto ScalarFields(Record& r)
{
    return std::tie(r.MemoryDeviceName, r.MemorySelectFlash, r.MemorySelectEEPROM,
                    r.MemorySelectOptions, r.BlankCheck, r.Programming, r.Verify, r.EraseType,
                    r.ProgramTimesEnable, r.ProgramTimes, r.EncryptEnable, r.EncryptString,
                    r.SpecifiedAddress, r.SpecifiedData, r.SpecifiedAddrEnable,
                    r.SpecifiedIncreaseEnable, r.UserExternalPower, r.TargetFile);
}

} // namespace

bool SameSettings(const ProgramConfigRecord& a, const ProgramConfigRecord& b)
{
    return ScalarFields(a) == ScalarFields(b);
}

void CopySettings(const ProgramConfigRecord& from, ProgramConfigRecord& to)
{
    ScalarFields(to) = ScalarFields(from);
}

bool operator==(const ProgramConfigRecord& a, const ProgramConfigRecord& b)
{
    return SameSettings(a, b) && a.ProgramFlashData == b.ProgramFlashData &&
           a.ProgramEEPROMData == b.ProgramEEPROMData &&
           a.ProgramOptionsData == b.ProgramOptionsData;
}
