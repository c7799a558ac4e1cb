#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>

// Whole-file reads and writes for the small files the program keeps as one
// text: configurations, settings and device descriptions. Both report through
// their result only; nothing reaches the log.

// Reads every byte of a file, without any translation of line ends or other
// control bytes. False when the file cannot be opened or a read fails.
bool ReadFileContents(const wxString& path, std::string& contents);

// The longest line a text the program reads from outside may hold (a product
// list, a device description). Real lines are a few dozen bytes; a longer one
// is a broken or hostile file, and is refused before it is held in memory.
inline constexpr size_t kMaxTextLineBytes = 64 * 1024;

// How reading a text file line-bounded went.
struct BoundedTextRead {
    bool readable = false; // false: missing, unopenable, or a read failed
    size_t longLine = 0;   // the number (from 1) of a line past the bound; 0: none
};

// Reads a text file as ReadFileContents does, but stops at the first line
// longer than `maxLineBytes` (lines end at CR or LF) without reading further;
// `contents` is then emptied. `decode`, if given, turns each piece of the raw
// bytes into the text in place before lines are counted (the description key);
// it is told the piece's offset in the file.
BoundedTextRead ReadTextFileBounded(
    const wxString& path, size_t maxLineBytes, std::string& contents,
    const std::function<void(char* bytes, size_t count, uint64_t offset)>& decode = nullptr);

// The message for a line past the bound, naming the file and the line.
wxString LongLineMessage(const wxString& path, size_t line, size_t maxLineBytes);

// Replaces a file's contents with `contents`: the one way the program saves a
// file it keeps (job files and the settings). The new text is written to a
// temporary file beside it (".NAMEXXXXXX" in the same folder, also for a
// relative path), forced to disk and renamed over the old file; then the
// folder is forced to disk, so the rename itself survives a power loss. At no
// moment is the file missing: a crash or a full disk leaves the old file
// whole. A temporary file that an earlier save left behind when the program
// was killed is removed. The file keeps its permissions. A large old file gets
// a second name of the same kind before the rename, removed on a worker
// thread after it (the program waits for that when it ends), so freeing its
// blocks is not part of the save's wait. False when anything failed; the old
// file is then untouched and no temporary file is left.
bool ReplaceFileContents(const wxString& path, const std::string& contents);

// The same for contents made piece by piece (a job with a large image is tens
// of megabytes): `produce` hands each piece to the writer it is given, which
// answers false when the write failed; `produce` then answers false too.
using FileWriter = std::function<bool(const char* bytes, size_t count)>;
bool ReplaceFileContentsWith(const wxString& path,
                             const std::function<bool(const FileWriter& write)>& produce);
