#include "rows/ProgramFile.h"

#include "rows/ImageFormats.h"
#include "rows/ImageStatus.h"

#include <wx/filename.h>

ProgramFile::ProgramFile(const wxString& path)
{
    Load(path);
}

bool ProgramFile::IsOk() const
{
    return true;
}

bool ProgramFile::Load(const wxString& path)
{
    SetFileName(path);
    if (!wxFileName::FileExists(path)) {
        SetStatusText(ImageStatus::kDontExist);
        return false;
    }
    m_rows = SharedRows();
    // A word left by an earlier load must not stand for this one.
    SetStatusText(wxString());
    m_errorDetail.clear();
    m_comment.clear();

    ImageReadResult result;
    RowListBuilder rows;
    // A file of no known format stays an empty image without a status word.
    if (const ImageFormat* format = ImageFormatForPath(path))
        result = format->read(path, rows);
    m_rows = rows.Build();

    if (result.status != nullptr)
        SetStatusText(result.status);
    m_errorDetail = result.detail;
    m_comment = result.comment;
    return true;
}
