// Device descriptions. Built twice: the plain target reads the input as the
// unscrambled INI text; with VELK_FUZZ_SCRAMBLED the input is a scrambled
// ".dvc" file read through DeviceConfigFile, which must describe the same
// device as its unscrambled text and leave the folder as it found it.

#include "FileContents.h"
#include "FuzzSupport.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceConfigFile.h"
#include "settings/IniText.h"

#include <wx/dir.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns each input into a DeviceDescription and tests it against what a second parse of the same
// text with IniText says must hold. CheckDescription does that parse and hands it to the checks
// for options, core sizes and safe bits, so both builds apply the same rules. The scrambled build
// first compares the description read from the file with one read from the text in memory, and
// checks the folder. The constants name the INI groups whose entries the checks count or look up.
constexpr char kFieldsGroup[] = "/Design_Option/NAME_ADDR_Bit";
constexpr char kChoicesGroup[] = "/Design_Option/Description";
constexpr char kCoreGroup[] = "/Features_Core";
constexpr char kSafeCodeGroup[] = "/Safe_Code/NAME_ADDR_Bit";
constexpr char kSafeKeyEnableGroup[] = "/Safe_Key_Enable/NAME_ADDR_Bit";
constexpr char kNvrGroup[] = "/NVR_Area";

// Empty text passes too: only a space or a tab inside the text fails.
bool IsWord(const wxString& text)
{
    return text.find_first_of(" \t") == wxString::npos;
}

bool IsTrimmed(const wxString& text)
{
    // Trim changes the string in place, so a copy is trimmed, first on the right and then on the
    // left.
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return trimmed == text;
}

bool IsDecimal(const wxString& text)
{
    // Without the empty test, empty text would pass, since no character outside the digits is
    // found in it. Signs and spaces fail.
    return !text.empty() && text.find_first_not_of("0123456789") == wxString::npos;
}

void CheckSafeBits(const std::vector<DeviceSafeBit>& bits, const IniText& ini, const char* group)
{
    // Equality means that an entry may not be dropped, however badly it is written; its fields may
    // be empty but must still be words.
    FUZZ_CHECK(bits.size() == ini.GetEntryNames(group).size(),
               std::string("one field per entry of ") + group);
    for (const DeviceSafeBit& bit : bits)
        FUZZ_CHECK(IsWord(bit.name) && IsWord(bit.address) && IsWord(bit.bit),
                   "name, address and bit are single words");
}

void CheckOptions(const std::vector<DeviceOptions>& options, const IniText& ini)
{
    // An upper bound only: with 3 field entries and 2 choice entries at most 2 options may come
    // out, and fewer are accepted.
    FUZZ_CHECK(options.size() <= std::min(ini.GetEntryNames(kFieldsGroup).size(),
                                          ini.GetEntryNames(kChoicesGroup).size()),
               "options pair entries of both groups");
    for (const DeviceOptions& option : options) {
        FUZZ_CHECK(IsWord(option.name) && IsWord(option.address) && IsWord(option.bit),
                   "name, address and bit are single words");
        // Labels and values are parallel lists, matched by index.
        FUZZ_CHECK(option.labels.size() == option.values.size(), "one value per label");
        for (size_t index = 0; index < option.labels.size(); ++index) {
            FUZZ_CHECK(!option.labels[index].empty() && IsTrimmed(option.labels[index]),
                       "labels are trimmed and never empty");
        }
        // Holds in one direction: an option without freeValue may also end with NULL and 0.
        FUZZ_CHECK(!option.freeValue ||
                       (option.labels.back() == "NULL" && option.values.back() == 0),
                   "a free-value option ends with a NULL choice of value 0");
    }
}

// A size written in kilobytes becomes a whole number of bytes.
void CheckSize(const wxString& size, const IniText& ini, const char* key)
{
    // Presence is decided by the entry names, so a key written with an empty value is not taken
    // for a missing one.
    const std::vector<wxString> names = ini.GetEntryNames(kCoreGroup);
    if (std::find(names.begin(), names.end(), key) == names.end()) {
        FUZZ_CHECK(size.empty(), std::string("no ") + key + " gives an empty size");
        return;
    }
    const wxString written = ini.ReadText(wxString(kCoreGroup) + "/" + key);
    // Sizes written in another way are left unchecked. For 64 kilobytes the size would be 65536,
    // which leaves no remainder by 1024.
    if (written.Contains("-Kbyte")) {
        unsigned long long bytes = 0;
        // The order matters: IsDecimal rules out signs and spaces before the conversion, and bytes
        // is tested only once ToULongLong has filled it. A number too large for the type fails the
        // conversion and so the check.
        FUZZ_CHECK(IsDecimal(size) && size.ToULongLong(&bytes) && bytes % 1024 == 0,
                   "kilobytes become a decimal multiple of 1024: " + size.ToStdString());
    }
}

void CheckCore(const DeviceCore& core, const IniText& ini)
{
    const std::vector<wxString> names = ini.GetEntryNames(kCoreGroup);
    // Only the default is checked; a written memory type may be anything.
    if (std::find(names.begin(), names.end(), "memory_type") == names.end())
        FUZZ_CHECK(core.memoryType == "eeprom", "the memory type is eeprom unless written");
    CheckSize(core.flashSize, ini, "flash_size");
    CheckSize(core.eepromSize, ini, "eeprom_size");
}

void CheckDescription(const DeviceDescription& description, const std::string& text)
{
    const IniText ini(text);
    CheckOptions(description.options, ini);
    CheckCore(description.core, ini);
    CheckSafeBits(description.safeCodes, ini, kSafeCodeGroup);
    CheckSafeBits(description.safeKeyEnables, ini, kSafeKeyEnableGroup);
    FUZZ_CHECK(description.nvrAreas.size() == ini.GetEntryNames(kNvrGroup).size(),
               "one sector per entry of the NVR group");
    // Names follow the position in the list, not the entry's own name: two entries give NVR0 and
    // NVR1.
    for (size_t index = 0; index < description.nvrAreas.size(); ++index)
        FUZZ_CHECK(description.nvrAreas[index].name == wxString::Format("NVR%zu", index),
                   "sectors are named NVR0 upwards");
}

// Only the scrambled build calls this, so the attribute keeps the plain build free of an
// unused-function warning. A field added to the description must be added here as well, or a
// difference in it goes unnoticed.
[[maybe_unused]] bool SameDescription(const DeviceDescription& a, const DeviceDescription& b)
{
    const auto sameOption = [](const DeviceOptions& x, const DeviceOptions& y) {
        return x.name == y.name && x.address == y.address && x.bit == y.bit &&
               x.labels == y.labels && x.values == y.values && x.freeValue == y.freeValue;
    };
    const auto sameNvr = [](const DeviceNVR& x, const DeviceNVR& y) {
        return x.name == y.name && x.value == y.value;
    };
    const auto sameBit = [](const DeviceSafeBit& x, const DeviceSafeBit& y) {
        return x.name == y.name && x.address == y.address && x.bit == y.bit;
    };
    const DeviceCore& x = a.core;
    const DeviceCore& y = b.core;
    // The four-iterator form of std::equal also returns false when the lengths differ, so no
    // separate size test is needed.
    return x.deviceName == y.deviceName && x.deviceId == y.deviceId &&
           x.deviceRevisionId == y.deviceRevisionId && x.deviceType == y.deviceType &&
           x.flashSize == y.flashSize && x.flashAddress == y.flashAddress &&
           x.eepromSize == y.eepromSize && x.eepromAddress == y.eepromAddress &&
           x.memoryType == y.memoryType && x.supplyVoltage == y.supplyVoltage &&
           x.chipBitWidth == y.chipBitWidth &&
           std::equal(a.options.begin(), a.options.end(), b.options.begin(), b.options.end(),
                      sameOption) &&
           std::equal(a.safeCodes.begin(), a.safeCodes.end(), b.safeCodes.begin(),
                      b.safeCodes.end(), sameBit) &&
           std::equal(a.safeKeyEnables.begin(), a.safeKeyEnables.end(), b.safeKeyEnables.begin(),
                      b.safeKeyEnables.end(), sameBit) &&
           std::equal(a.nvrAreas.begin(), a.nvrAreas.end(), b.nvrAreas.begin(), b.nvrAreas.end(),
                      sameNvr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef VELK_FUZZ_SCRAMBLED
    // Static, so one scratch file serves all runs of the process and each run overwrites its
    // contents.
    static const ScratchFile scratch("QZ0000.dvc");
    scratch.Write(data, size);
    // The key is applied in place to a copy, because the scrambled input is needed again below to
    // compare with the file.
    std::string text = AsText(data, size);
    ApplyDescriptionKey(text.data(), text.size());

    const DeviceConfigFile file(scratch.Path());
    FUZZ_CHECK(file.IsOk(), "a description object is always usable");
    FUZZ_CHECK(file.GetFileName() == scratch.Folder() + "/out.dvc",
               "the object keeps the name of the former plain copy");
    // A line past the bound refuses the whole file: it reads as empty.
    const bool refused = HasLineLongerThan(text, kMaxTextLineBytes);
    // Both ways are covered: a refused file must have a detail, and a file that was read must have
    // none.
    FUZZ_CHECK(file.GetErrorDetail().empty() != refused, "a refusal says why, and only one");
    FUZZ_CHECK(SameDescription(file.GetDescription(), refused
                                                          ? DeviceDescription()
                                                          : DeviceConfigFile::ReadPlainText(text)),
               "the file describes what its unscrambled text does");
    // Compared with the scrambled input, not with the unscrambled text, and only after the object
    // has read the file.
    FUZZ_CHECK(scratch.Read() == AsText(data, size), "the description is not written");
    wxArrayString files;
    // The one file is the scratch file itself, so a plain copy left under the name out.dvc would
    // make the count 2.
    FUZZ_CHECK(wxDir::GetAllFiles(scratch.Folder(), &files) == 1, "nothing is written beside it");
    // This runs for a refused file too: its empty lists then pass only if IniText finds no entries
    // in those groups either.
    CheckDescription(file.GetDescription(), text);
#else
    // No file is involved here, so the input bytes reach the parser directly as INI text.
    const std::string text = AsText(data, size);
    CheckDescription(DeviceConfigFile::ReadPlainText(text), text);
#endif
    return 0;
}
