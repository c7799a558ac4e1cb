#include "catalogue/DeviceConfigFile.h"

#include "FileContents.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceDescriptionReader.h"
#include "settings/IniText.h"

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

} // namespace

DeviceConfigFile::DeviceConfigFile(const wxString& path)
{
    // The file is read as bytes: no line-end translation and no end-of-text
    // byte, which would corrupt a description whose scrambled bytes happen to
    // hold them. Lines are bounded in the unscrambled text.
    std::string text;
    const BoundedTextRead read =
        path.empty() ? BoundedTextRead()
                     : ReadTextFileBounded(path, kMaxTextLineBytes, text,
                                           [](char* bytes, size_t count, uint64_t offset) {
                                               ApplyDescriptionKey(bytes, count, offset);
                                           });
    if (!read.readable)
        return;
    SetFileName(FormerCopyName(path));
    if (read.longLine != 0) {
        m_errorDetail = LongLineMessage(path, read.longLine, kMaxTextLineBytes);
        return;
    }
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
