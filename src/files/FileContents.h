#pragma once

#include <wx/string.h>

#include <string>

// Whole-file reads and writes for the small files the program keeps as one
// text: configurations and device descriptions. Both report through their
// result only; nothing reaches the log.

// Reads every byte of a file, without any translation of line ends or other
// control bytes. False when the file cannot be opened or a read fails.
bool ReadFileContents(const wxString& path, std::string& contents);

// Replaces a file's contents with `contents`. The new text is written to a
// temporary file beside it, forced to disk and renamed over the old file, so
// a crash or a full disk leaves the old file whole. The file keeps its
// permissions. False when anything failed; the old file is then untouched and
// no temporary file is left behind.
bool ReplaceFileContents(const wxString& path, const std::string& contents);
