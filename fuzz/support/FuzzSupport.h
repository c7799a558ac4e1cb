#pragma once

// What every fuzz target shares: the base library set up once per process,
// wx assertions and broken promises ending the run (libFuzzer then keeps the
// input), and a scratch file for the readers that take a path.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Ends the run with a message naming the promise that did not hold.
[[noreturn]] void FuzzFailure(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzFailure(__FILE__, __LINE__, std::string(#condition) + ": " + (what));              \
    } while (0)

// wx assertions raised in the named source file of the library (for example
// "fileconf.cpp") are let through instead of ending the run. Only for checks that
// the library makes about input it then handles, which the application
// reports on standard error and carries on from.
void TolerateLibraryAssertions(const char* sourceFile);

// A file in a folder of its own that this process owns, removed with the
// object. The readers under test open files by path, so each input goes
// through one.
class ScratchFile {
public:
    // `name` is the file's name in the folder, extension included: the
    // readers choose their format by it.
    explicit ScratchFile(const wxString& name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    wxString Path() const { return m_path; }
    // The folder, without a trailing separator.
    wxString Folder() const { return m_folder; }
    // Replaces the file's contents.
    void Write(const uint8_t* data, size_t size) const;
    void Write(const std::string& text) const;
    // The file's bytes now; empty when it is gone.
    std::string Read() const;

private:
    wxString m_folder;
    wxString m_path;
};

// The bytes of the input as a string.
inline std::string AsText(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Whether `text` is exactly `length` upper-case hexadecimal digits.
bool IsUpperHex(const std::string& text, size_t length);

// Whether a line of the text (lines end at CR or LF) is longer than `bound`
// bytes: the text readers refuse such a file.
inline bool HasLineLongerThan(const std::string& text, size_t bound)
{
    size_t length = 0;
    for (char c : text) {
        length = c == '\n' || c == '\r' ? 0 : length + 1;
        if (length > bound)
            return true;
    }
    return false;
}
