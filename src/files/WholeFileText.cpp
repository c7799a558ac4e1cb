#include "WholeFileText.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstring>
#include <new>

WholeFileText::~WholeFileText()
{
    Release();
}

void WholeFileText::Release()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = m_capacity = 0;
}

bool WholeFileText::Allocate(size_t capacity)
{
    Release();
    m_data = new (std::nothrow) char[capacity];
    m_capacity = m_data != nullptr ? capacity : 0;
    return m_data != nullptr;
}

bool WholeFileText::Read(const wxString& path)
{
    wxLogNull quiet;
    Release();
    wxFile file;
    // A folder opens like a file on some systems and then fails every read.
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return false;
    const wxFileOffset length = file.Length();
    if (length == wxInvalidOffset)
        return false;
    // Read into a buffer of our own rather than mapped: a file that another
    // program shortens while it is mapped ends the process on the next touch
    // of a page past its new end.
    return ReadCopy(file, static_cast<size_t>(length));
}

bool WholeFileText::ReadCopy(wxFile& file, size_t length)
{
    // One byte more than the file: reading it tells that the file did not grow.
    if (!Allocate(length + 1))
        return false;
    for (;;) {
        if (m_size == m_capacity) {
            // The file grew while it was read: the rest goes into a larger buffer.
            WholeFileText larger;
            if (!larger.Allocate(2 * m_capacity))
                return false;
            std::memcpy(larger.m_data, m_data, m_size);
            larger.m_size = m_size;
            std::swap(m_data, larger.m_data);
            std::swap(m_size, larger.m_size);
            std::swap(m_capacity, larger.m_capacity);
        }
        const ssize_t count = file.Read(m_data + m_size, m_capacity - m_size);
        if (count == wxInvalidOffset) {
            Release();
            return false;
        }
        if (count == 0)
            return true;
        m_size += static_cast<size_t>(count);
    }
}
