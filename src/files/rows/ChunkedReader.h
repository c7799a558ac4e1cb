#pragma once

#include "rows/ImageFileStream.h"

#include <cstddef>
#include <vector>

// A window onto a file read piece by piece: the readers look at the bytes
// from the current position on and ask for as many as one record needs,
// however the pieces fall.
class ChunkedReader {
public:
    explicit ChunkedReader(ImageFileStream& stream, size_t chunkSize = 256 * 1024);

    // Makes at least `count` bytes available at Data(); false when the file
    // (or a read error) ends them first, leaving what there is.
    bool Ensure(size_t count);
    const char* Data() const { return m_buffer.data() + m_begin; }
    size_t Available() const { return m_end - m_begin; }
    void Skip(size_t count) { m_begin += count; }
    // File offset of Data().
    unsigned long long Offset() const { return m_consumed + m_begin; }
    bool HasReadError() const { return m_stream.HasReadError(); }

private:
    bool Refill();

    ImageFileStream& m_stream;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    // Bytes dropped from the front of the buffer so far.
    unsigned long long m_consumed = 0;
    bool m_exhausted = false;
};
