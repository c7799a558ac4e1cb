#pragma once

#include <wx/string.h>

#include <optional>

// Versions are numbers parted by dots ("1.4", "2.0.0.1"): compared part by
// part as numbers, a missing part counting as 0, so "1.10" is newer than
// "1.9" and "1.3" equals "1.3.0".

// -1, 0 or 1 as `a` is older than, equal to or newer than `b`; nothing when
// either is not a version number (empty, a letter, an empty part, a part of
// more than nine digits).
std::optional<int> CompareVersions(const wxString& a, const wxString& b);

// Whether the text is a version number in that sense.
bool IsVersionNumber(const wxString& text);
