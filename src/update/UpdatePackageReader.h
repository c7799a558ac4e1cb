#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

class wxInputStream;

// Where the entries of an update package go. Paths are relative, use "/"
// only, and have no empty, "." or ".." part.
class PackageSink {
public:
    virtual ~PackageSink() = default;
    virtual bool AddFolder(const wxString& path) = 0;
    virtual bool BeginFile(const wxString& path) = 0;
    virtual bool WriteFile(const char* data, size_t length) = 0;
    virtual bool EndFile() = 0;
    // Bytes that can still be written where the entries go.
    virtual std::uint64_t FreeBytes() const { return UINT64_MAX; }
};

struct PackageLimits {
    size_t maxEntries = 10000;
    // The bytes of all files together: the sizes the archive's directory
    // declares are checked before anything is written, and no entry is
    // written past its declared size, whatever its data says.
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
};

struct PackageResult {
    bool ok = false;
    // Why the package was refused, for the user.
    wxString reason;
};

// Reads a zip package from a seekable stream and hands its entries to the
// sink, after checking every name and attribute in the archive's central
// directory: the toolkit's zip reader drops leading separators, cuts names
// at a NUL and reports links as plain files, so the raw directory is read
// here first. A package whose declared sizes pass the limit or the sink's
// free space is refused before the sink is handed anything. Any refused
// entry refuses the whole package; the sink may then hold part of it and must
// be discarded.
PackageResult ReadUpdatePackage(wxInputStream& stream, PackageSink& sink,
                                const PackageLimits& limits);

// Why an entry name is refused; empty when it is acceptable. Separators are
// "/" and "\".
wxString RefusalOfEntryName(const std::string& rawName);

// The entry name as a relative path with "/" separators, without empty or
// "." parts (backslashes count as separators).
wxString NormalEntryPath(const wxString& name);
