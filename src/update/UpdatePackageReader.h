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
};

struct PackageLimits {
    size_t maxEntries = 10000;
    // The bytes of all files together, counted as they are unpacked: the
    // sizes an archive declares may lie.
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
// here first. Any refused entry refuses the whole package; the sink may then
// hold part of it and must be discarded.
PackageResult ReadUpdatePackage(wxInputStream& stream, PackageSink& sink,
                                const PackageLimits& limits);

// Why an entry name is refused; empty when it is acceptable. Separators are
// "/" and "\".
wxString RefusalOfEntryName(const std::string& rawName);

// The entry name as a relative path with "/" separators, without empty or
// "." parts (backslashes count as separators).
wxString NormalEntryPath(const wxString& name);
