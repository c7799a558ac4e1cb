#include "catalogue/DeviceListFile.h"

#include "FileContents.h"
#include "catalogue/IniProductList.h"
#include "catalogue/PlainProductList.h"

DeviceListFile::DeviceListFile(const wxString& path) : AppFile(path)
{
    std::string bytes;
    const BoundedTextRead read = ReadTextFileBounded(path, kMaxTextLineBytes, bytes);
    if (read.longLine != 0) {
        m_ok = false;
        m_errorDetail = LongLineMessage(path, read.longLine, kMaxTextLineBytes);
        return;
    }
    // Nearly every list is plain text, read directly; the rest by the full
    // INI rules, which give the same list for plain text, only slower.
    if (!ReadPlainProductList(bytes, m_list))
        m_list = ReadIniProductList(bytes);
}

bool DeviceListFile::Load(const wxString& /*path*/)
{
    return true;
}

bool DeviceListFile::IsOk() const
{
    return m_ok;
}
