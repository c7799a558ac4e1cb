#include "rows/ImageFileStream.h"

#include <wx/filename.h>
#include <wx/wxcrt.h>

ImageFileStream::ImageFileStream(const wxString& path)
{
    // wxFopen converts the path to the file system's encoding (or opens by the
    // wide path where the platform wants that).
    m_file = wxFopen(path, "rb");
    if (m_file != nullptr) {
        const wxULongLong size = wxFileName::GetSize(path);
        if (size != wxInvalidSize)
            m_sizeHint = size.GetValue();
    }
}

ImageFileStream::~ImageFileStream()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

size_t ImageFileStream::Read(char* buffer, size_t capacity)
{
    if (m_file == nullptr)
        return 0;
    return std::fread(buffer, 1, capacity, m_file);
}

bool ImageFileStream::HasReadError() const
{
    return m_file == nullptr || std::ferror(m_file) != 0;
}

int ImageFileStream::Descriptor() const
{
    return m_file == nullptr ? -1 : fileno(m_file);
}

bool ImageFileStream::Rewind()
{
    if (m_file == nullptr)
        return false;
    std::clearerr(m_file);
    return std::fseek(m_file, 0, SEEK_SET) == 0;
}
