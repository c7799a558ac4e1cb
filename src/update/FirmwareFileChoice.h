#pragma once

// Which firmware image in the installation's firmware folder the programmer
// box should get: the newest one made for its model.

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The box's answer to the version query, as texts: the firmware it runs
// (bytes 3, 2, 1, 0) and its model (bytes 7, 6, 5, 4), each "a.b.c.d" in
// decimal.
struct ProgrammerVersionTexts {
    wxString current;
    wxString model;
};
ProgrammerVersionTexts VersionTextsFromBytes(const std::array<uint8_t, 8>& bytes);

// One entry of the firmware folder.
struct FirmwareFolderEntry {
    wxString name;
    bool isFolder = false;
};

// The chosen image, or an empty name when none fits.
struct FirmwareChoice {
    wxString name;
    // The version part of the name, as it is written there ("1.10.0.0").
    wxString version;
    bool Found() const { return !name.empty(); }
};

// What an image's file name says: "<model>-<version>.ext", the model as the
// box reports it ("2.0.0.1") and the version of the firmware in the image.
struct FirmwareFileName {
    wxString model;
    wxString version;
};
// Nothing when the name does not have exactly one "-", has no model before
// it, nothing but the four characters of an extension after it, or a version
// part that is not a decimal number.
std::optional<FirmwareFileName> ParseFirmwareFileName(const wxString& name);

// Whether two version texts name the same version, part by part as decimal
// numbers, a missing part counting as 0 ("1.0.0.4" is "1.0.0.04").
bool SameVersion(const wxString& a, const wxString& b);

// Among `entries`, in their order, the file whose name's model part is
// exactly `model` and that carries the highest version: "<model>-<version>.hex".
// Versions compare part by part as decimal numbers (1.10 is above 1.9); a
// missing part counts as 0; of equal versions the earlier entry stays.
// Folders and names ParseFirmwareFileName does not take are passed over: none
// of them is an image this box takes.
FirmwareChoice ChooseFirmwareFile(const std::vector<FirmwareFolderEntry>& entries,
                                  const wxString& model);

// The same over the entries of `folder` (files, folders and hidden entries),
// taken in name order so the same folder always gives the same choice.
FirmwareChoice ChooseFirmwareFileIn(const wxString& folder, const wxString& model);
