#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <cstddef>
#include <string_view>

// The whole of a file's bytes at once, for files read whole (a job with a
// large image is tens of megabytes): read straight into one buffer of its
// size, since growing a string costs more than reading the file itself.
class WholeFileText {
public:
    WholeFileText() = default;
    ~WholeFileText();
    WholeFileText(const WholeFileText&) = delete;
    WholeFileText& operator=(const WholeFileText&) = delete;

    // False when the file cannot be opened or read.
    bool Read(const wxString& path);
    std::string_view View() const { return {m_data, m_size}; }

private:
    bool Allocate(size_t capacity);
    bool ReadCopy(wxFile& file, size_t length);
    void Release();

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
