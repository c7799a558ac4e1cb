/*
 * Picks the firmware file with the highest version for a model from the names in a folder. A name
 * is split into model and version at its single hyphen, and versions are compared as numbers, part
 * by part, so 1.10 is higher than 1.9. Reading the folder is kept apart from choosing, which works
 * on a plain list of entries.
 */
#include "FirmwareFileChoice.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <optional>

namespace {

// Part values above this are not version numbers but garbage.
constexpr size_t kMaxPartDigits = 9;

wxString JoinDecimal(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return wxString::Format("%u.%u.%u.%u", a, b, c, d);
}

// The parts of a version text as numbers; nothing when a part is empty or not
// made of decimal digits only.
std::optional<std::vector<uint32_t>> VersionParts(const wxString& version)
{
    std::vector<uint32_t> parts;
    // The '\0' turns off wxSplit's escape character, so a backslash is an ordinary character and
    // fails the digit test below.
    for (const wxString& part : wxSplit(version, '.', '\0')) {
        // Nine digits give at most 999999999, which fits 32 bits; ten could overflow the sum
        // below.
        if (part.empty() || part.length() > kMaxPartDigits)
            return std::nullopt;
        uint32_t value = 0;
        for (wxUniChar digit : part) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(digit.GetValue() - '0');
        }
        parts.push_back(value);
    }
    return parts;
}

// Part by part, a missing part counting as 0.
bool IsHigher(const std::vector<uint32_t>& candidate, const std::vector<uint32_t>& best)
{
    const size_t count = std::max(candidate.size(), best.size());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t a = i < candidate.size() ? candidate[i] : 0;
        const uint32_t b = i < best.size() ? best[i] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace

ProgrammerVersionTexts VersionTextsFromBytes(const std::array<uint8_t, 8>& bytes)
{
    return {JoinDecimal(bytes[3], bytes[2], bytes[1], bytes[0]),
            JoinDecimal(bytes[7], bytes[6], bytes[5], bytes[4])};
}

std::optional<FirmwareFileName> ParseFirmwareFileName(const wxString& name)
{
    const wxArrayString pieces = wxSplit(name, '-', '\0');
    // Exactly one hyphen is accepted, so a model or version containing another one makes the name
    // unusable.
    if (pieces.size() != 2 || pieces[0].empty())
        return std::nullopt;
    const wxString& tail = pieces[1];
    if (tail.length() <= 4)
        return std::nullopt;
    FirmwareFileName parsed{pieces[0], tail.Left(tail.length() - 4)};
    if (!VersionParts(parsed.version))
        return std::nullopt;
    return parsed;
}

bool SameVersion(const wxString& a, const wxString& b)
{
    const std::optional<std::vector<uint32_t>> first = VersionParts(a);
    const std::optional<std::vector<uint32_t>> second = VersionParts(b);
    // Neither being higher means equal, so "1.2" matches "1.2.0". A text that is not a version
    // matches nothing, not even itself.
    return first && second && !IsHigher(*first, *second) && !IsHigher(*second, *first);
}

FirmwareChoice ChooseFirmwareFile(const std::vector<FirmwareFolderEntry>& entries,
                                  const wxString& model)
{
    FirmwareChoice choice;
    std::vector<uint32_t> best = {0, 0, 0, 0};
    for (const FirmwareFolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        // The model part is compared whole: 1.0.0.4 is not the model of
        // "2.0.0.1-1.0.0.4.hex", whose version merely contains that text.
        const std::optional<FirmwareFileName> parsed = ParseFirmwareFileName(entry.name);
        if (!parsed || parsed->model != model)
            continue;
        // Parsing the name has already checked that the version splits into numbers, so there is a
        // value to take.
        const std::vector<uint32_t> parts = *VersionParts(parsed->version);
        if (!IsHigher(parts, best))
            continue;
        best = parts;
        choice.name = entry.name;
        choice.version = parsed->version;
    }
    return choice;
}

FirmwareChoice ChooseFirmwareFileIn(const wxString& folder, const wxString& model)
{
    wxDir dir(folder);
    if (!dir.IsOpened())
        return FirmwareChoice();
    std::vector<FirmwareFolderEntry> entries;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DEFAULT | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        entries.push_back({name, wxFileName::DirExists(wxFileName(folder, name).GetFullPath())});
    }
    // Folders are listed in no fixed order, and of equal versions the first entry wins. Sorting by
    // name makes that choice the same each time, for instance between versions "1.0" and "1.0.0".
    std::sort(
        entries.begin(), entries.end(),
        [](const FirmwareFolderEntry& a, const FirmwareFolderEntry& b) { return a.name < b.name; });
    return ChooseFirmwareFile(entries, model);
}
