#include "rows/ProgramFile.h"

#include "rows/BinaryImageReader.h"
#include "rows/HexImageReader.h"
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

    const wxString extension = wxFileName(path).GetExt().Upper();
    ImageReadResult result;
    RowListBuilder rows;
    if (extension == "HEX" || extension == "IHEX")
        result = HexImageReader().Read(path, rows);
    else if (extension == "BIN")
        result = BinaryImageReader().Read(path, rows);
    // Any other extension names no image format: the image stays empty.
    m_rows = rows.Build();

    if (result.status != nullptr)
        SetStatusText(result.status);
    m_errorDetail = result.detail;
    return true;
}
