#pragma once

#include <wx/string.h>

#include <string>

// Whole-file reads and writes for the small files the program keeps as one
// text: configurations, settings and device descriptions. Both report through
// their result only; nothing reaches the log.

// Reads every byte of a file, without any translation of line ends or other
// control bytes. False when the file cannot be opened or a read fails.
bool ReadFileContents(const wxString& path, std::string& contents);

// Replaces a file's contents with `contents`: the one way the program saves a
// file it keeps (job files and the settings). The new text is written to a
// temporary file beside it (".NAMEXXXXXX" in the same folder, also for a
// relative path), forced to disk and renamed over the old file; then the
// folder is forced to disk, so the rename itself survives a power loss. At no
// moment is the file missing: a crash or a full disk leaves the old file
// whole. A temporary file that an earlier save left behind when the program
// was killed is removed. The file keeps its permissions. False when anything
// failed; the old file is then untouched and no temporary file is left.
bool ReplaceFileContents(const wxString& path, const std::string& contents);
