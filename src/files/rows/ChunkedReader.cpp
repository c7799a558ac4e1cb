/*
 * One stream read may bring less than a record needs, so Ensure repeats Refill, which moves unread
 * bytes to the buffer's front and thereby invalidates earlier Data() pointers.
 */
#include "rows/ChunkedReader.h"

#include <wx/debug.h>

#include <cstring>

ChunkedReader::ChunkedReader(ImageFileStream& stream, size_t chunkSize)
    : m_stream(stream), m_buffer(chunkSize)
{
}

bool ChunkedReader::Ensure(size_t count)
{
    wxCHECK_MSG(count <= m_buffer.size(), false, "asked for more bytes than a chunk holds");
    while (Available() < count) {
        if (!Refill())
            return false;
    }
    return true;
}

bool ChunkedReader::Refill()
{
    if (m_exhausted)
        return false;
    const size_t kept = Available();
    std::memmove(m_buffer.data(), Data(), kept);
    // Added before m_begin is cleared, so Offset() is unchanged by the move.
    m_consumed += m_begin;
    m_begin = 0;
    m_end = kept;
    const size_t read = m_stream.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    m_end += read;
    m_exhausted = read == 0;
    return !m_exhausted;
}
