#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A read-only binary file opened by its path in the file system's encoding,
// read in large pieces. Both image readers go through it so that neither
// holds a whole image file in memory.
class ImageFileStream {
public:
    explicit ImageFileStream(const wxString& path);
    ~ImageFileStream();
    ImageFileStream(const ImageFileStream&) = delete;
    ImageFileStream& operator=(const ImageFileStream&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The size on disk, 0 when unknown; only a hint for reserving memory.
    uint64_t SizeHint() const { return m_sizeHint; }
    // Up to `capacity` bytes; 0 at the end of the file or on a read error.
    size_t Read(char* buffer, size_t capacity);
    bool HasReadError() const;
    // The open file's descriptor, for a library that reads the file itself;
    // -1 when the file is not open.
    int Descriptor() const;
    // Starts again from the first byte.
    bool Rewind();

private:
    std::FILE* m_file = nullptr;
    uint64_t m_sizeHint = 0;
};
