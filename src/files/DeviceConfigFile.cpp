#include "DeviceConfigFile.h"

#include "DescriptionKey.h"
#include "DeviceDescriptionReader.h"
#include "FileContents.h"
#include "IniText.h"

#include <wx/filename.h>

namespace {

// Descriptions used to be unscrambled into a plain copy "out.dvc" beside them,
// and the object took the copy's name. It keeps that name: it is never the
// name a caller asks for, so the factory makes a new object, reading the
// description afresh, on every request, as it always has.
wxString FormerCopyName(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX) + "/out.dvc";
}

// The file is read as bytes: no line-end translation and no end-of-text byte,
// which would corrupt a description whose scrambled bytes happen to hold them.
bool ReadScrambledText(const wxString& path, std::string& text)
{
    if (path.empty() || !ReadFileContents(path, text))
        return false;
    ApplyDescriptionKey(text.data(), text.size());
    return true;
}

} // namespace

DeviceConfigFile::DeviceConfigFile(const wxString& path)
{
    std::string text;
    if (!ReadScrambledText(path, text))
        return;
    SetFileName(FormerCopyName(path));
    m_description = ReadPlainText(text);
}

bool DeviceConfigFile::Load(const wxString& /*path*/)
{
    return true;
}

bool DeviceConfigFile::IsOk() const
{
    return true;
}

DeviceDescription DeviceConfigFile::ReadPlainText(const std::string& text)
{
    return ReadDeviceDescription(IniText(text));
}
