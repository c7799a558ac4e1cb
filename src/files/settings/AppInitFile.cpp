#include "settings/AppInitFile.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/textfile.h>

#include "FileContents.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// wxConvAuto honours a byte-order mark when it reads but writes none back, so
// a UTF-16 file written by the program would no longer read as UTF-16. This
// one writes the mark the text was read with in front of what it writes.
class BomKeepingConv : public wxConvAuto {
public:
    BomKeepingConv() = default;
    BomKeepingConv(const BomKeepingConv&) = default;

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const override
    {
        size_t bomLength = 0;
        const char* bom = GetBOM() > wxBOM_None ? GetBOMChars(GetBOM(), &bomLength) : nullptr;
        if (bom == nullptr)
            return wxConvAuto::FromWChar(dst, dstLen, src, srcLen);
        if (dst != nullptr) {
            if (dstLen < bomLength)
                return wxCONV_FAILED;
            std::memcpy(dst, bom, bomLength);
            dst += bomLength;
            dstLen -= bomLength;
        }
        const size_t length = wxConvAuto::FromWChar(dst, dstLen, src, srcLen);
        return length == wxCONV_FAILED ? wxCONV_FAILED : length + bomLength;
    }

    wxMBConv* Clone() const override { return new BomKeepingConv(*this); }
};

// Collects the text wxFileConfig::Save hands over line by line, exactly as
// the lines hold it. Save writes each line's bytes up to their first NUL, so
// an encoding would lose the rest of a line that holds a NUL, its line end
// included; this hands back one placeholder byte per character instead and
// keeps the characters themselves.
class LineCollector : public wxMBConv {
public:
    size_t ToWChar(wchar_t*, size_t, const char*, size_t) const override { return wxCONV_FAILED; }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = wcslen(src) + 1;
        if (dst == nullptr)
            return srcLen;
        if (dstLen < srcLen)
            return wxCONV_FAILED;
        // The last character is the terminating NUL the caller counted in.
        const size_t characters = srcLen > 0 && src[srcLen - 1] == L'\0' ? srcLen - 1 : srcLen;
        m_text.append(src, characters);
        std::fill(dst, dst + characters, 'x');
        if (characters < srcLen)
            dst[characters] = '\0';
        return srcLen;
    }

    wxMBConv* Clone() const override { return new LineCollector(*this); }

    const std::wstring& Text() const { return m_text; }

private:
    mutable std::wstring m_text;
};

std::unique_ptr<wxFileConfig> OpenConfig(const wxString& path)
{
    // Without a path wxFileConfig would make one up from the application's
    // name; a relative path stays relative to the working folder instead of
    // the user's home.
    const long style = path.empty() ? 0 : wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH;
    auto config = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, path, wxEmptyString,
                                                 style, BomKeepingConv());
    // Values are data; a '$' or '%' in them names no environment variable.
    config->SetExpandEnvVars(false);
    return config;
}

// Reading the text through `conv` leaves in it what the text was written in
// (its byte-order mark, or ISO-8859-1 for text that is not UTF-8), so that a
// save writes the file back the same way; `crLf` tells whether its lines
// mostly end in CR LF.
IniEntryOrder ReadEntryOrder(const wxString& path, const wxMBConv& conv, bool& crLf)
{
    IniEntryOrder order;
    wxTextFile text;
    crLf = false;
    if (path.empty() || !wxFileName::FileExists(path) || !text.Open(path, conv))
        return order;
    // GuessType answers the platform's type here, so the lines are counted.
    size_t dosLines = 0, otherLines = 0;
    for (size_t index = 0; index < text.GetLineCount(); ++index) {
        order.AddLine(text.GetLine(index));
        const wxTextFileType type = text.GetLineType(index);
        if (type == wxTextFileType_Dos)
            ++dosLines;
        else if (type != wxTextFileType_None)
            ++otherLines;
    }
    crLf = dosLines > otherLines;
    return order;
}

std::vector<wxString> EntriesOfCurrentGroup(const wxFileConfig& config)
{
    std::vector<wxString> names;
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more;
         more = config.GetNextEntry(name, cookie))
        names.push_back(name);
    return names;
}

// The number (from 1) of the first line longer than the bound; 0 when there
// is none or the file cannot be read (which the reader below then finds).
size_t FirstLongLine(const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return 0;
    std::string ignored;
    return ReadTextFileBounded(path, kMaxTextLineBytes, ignored).longLine;
}

} // namespace

AppInitFile::AppInitFile(const wxString& path)
    : m_path(path), m_conv(std::make_unique<BomKeepingConv>())
{
    wxLogNull quiet;
    if (const size_t longLine = FirstLongLine(path); longLine != 0) {
        m_errorDetail = LongLineMessage(path, longLine, kMaxTextLineBytes);
        m_config = OpenConfig(wxString());
        return;
    }
    m_config = OpenConfig(path);
    m_entryOrder = ReadEntryOrder(path, *m_conv, m_crLf);
}

bool AppInitFile::WriteTextToFile(const wxString& key, const wxString& value) const
{
    if (m_path.empty())
        return false;
    AppInitFile current(m_path);
    if (!current.m_errorDetail.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(current.m_configMutex);
        wxLogNull quiet;
        if (current.m_config->HasEntry(key) && current.m_config->Read(key, wxString()) == value)
            return true;
    }
    current.WriteText(key, value);
    return current.Flush();
}

AppInitFile::~AppInitFile()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    SaveLocked();
    m_config.reset();
}

std::vector<wxString> AppInitFile::GetEntryNames(const wxString& groupPath) const
{
    const wxString group = IniEntryOrder::GroupKey(groupPath);
    std::vector<wxString> present;
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        wxLogNull quiet;
        if (!m_config->HasGroup(group))
            return present;
        m_config->SetPath(group);
        present = EntriesOfCurrentGroup(*m_config);
        m_config->SetPath("/");
    }

    // wxFileConfig lists its entries sorted by name; the text's order is the
    // one the formats rely on.
    return IniEntryOrder::InTextOrder(std::move(present), m_entryOrder.EntryNames(group));
}

wxString AppInitFile::ReadText(const wxString& key) const
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    wxLogNull quiet;
    return m_config->Read(key, wxString());
}

void AppInitFile::WriteText(const wxString& key, const wxString& value)
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    wxLogNull quiet;
    m_config->Write(key, value);
    m_dirty = true;
}

bool AppInitFile::Flush()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return SaveLocked();
}

bool AppInitFile::SaveLocked()
{
    if (!m_dirty || m_path.empty())
        return true;
    // A file that was not read would be replaced by what little was written.
    if (!m_errorDetail.empty())
        return false;
    // wxFileConfig's own Flush deletes the file before it renames its
    // unsynced temporary file into place, so a kill in between leaves no file
    // at all. Its lines are taken from it instead and saved the safe way, in
    // the text's own encoding as a whole (line by line, a UTF-16 file would
    // gain a byte-order mark per line).
    // Save also marks wxFileConfig clean, so its destructor never writes the
    // file its own way.
    wxLogNull quiet;
    wxCountingOutputStream sink;
    LineCollector lines;
    if (!m_config->Save(sink, lines))
        return false;
    wxString text(lines.Text());
    // wxFileConfig ends every line the platform's way; a file written with
    // CR LF (as one made on Windows is) keeps them.
    if (m_crLf)
        text.Replace("\n", "\r\n");
    const wxScopedCharBuffer bytes = text.mb_str(*m_conv);
    if (!text.empty() && bytes.length() == 0)
        return false;
    if (!ReplaceFileContents(m_path, std::string(bytes.data(), bytes.length())))
        return false;
    m_dirty = false;
    return true;
}
