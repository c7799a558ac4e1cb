#pragma once

// The configuration folder as the user's commands see it: which names it
// lists, whether a name the user gave is a plain file name, whether a file of
// that name is already there in any letter case, and copying a file into it.

#include <wx/string.h>

#include <vector>

// The template new configurations are made from; never listed.
inline constexpr char kDefaultConfigName[] = "default.pcf";

// Every entry of `folder` (files, folders and hidden entries) except the
// template, in natural order (CompareNamesNaturally). A missing folder lists
// nothing.
std::vector<wxString> ListConfigNames(const wxString& folder);

// -1, 0 or 1 as `first` sorts before, with or after `second` the way a person
// sorts names: runs of digits by their value ("job2" before "job10"), other
// characters ignoring letter case. Names alike that way are ordered by their
// exact text, so only equal names compare equal.
int CompareNamesNaturally(const wxString& first, const wxString& second);

// True when `name` can only name an entry directly inside a folder: not
// empty, no path separator of any platform, no "..".
bool IsPlainFileName(const wxString& name);

// The entry of `folder` whose name equals `name` ignoring letter case, exactly
// as the disk spells it; the empty text when there is none. Asked of the disk
// each time: files made since start-up count too.
wxString FindEntryIgnoringCase(const wxString& folder, const wxString& name);

// True when both paths name the same existing file (also through links).
bool IsSameFile(const wxString& first, const wxString& second);

// Copies `from` over `to` through a temporary file and a rename, so `to` is
// at every moment either its old self or the whole copy. False, with `to`
// untouched, when `from` cannot be read or `to` cannot be written.
bool CopyFileSafely(const wxString& from, const wxString& to);
