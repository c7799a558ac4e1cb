#include "AppInitFile.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/textfile.h>

#include "FileContents.h"

#include <algorithm>
#include <cstring>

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
// save writes the file back the same way.
IniEntryOrder ReadEntryOrder(const wxString& path, const wxMBConv& conv)
{
    IniEntryOrder order;
    wxTextFile text;
    if (path.empty() || !wxFileName::FileExists(path) || !text.Open(path, conv))
        return order;
    for (size_t index = 0; index < text.GetLineCount(); ++index)
        order.AddLine(text.GetLine(index));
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

} // namespace

AppInitFile::AppInitFile(const wxString& path)
    : m_path(path), m_conv(std::make_unique<BomKeepingConv>())
{
    wxLogNull quiet;
    m_config = OpenConfig(path);
    m_entryOrder = ReadEntryOrder(path, *m_conv);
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

    // wxFileConfig lists its entries sorted; put them in the order of the
    // file, entries added since reading it last.
    std::vector<wxString> ordered;
    for (const wxString& inFile : m_entryOrder.EntryNames(group)) {
        auto match = std::find_if(present.begin(), present.end(), [&](const wxString& name) {
            return name.IsSameAs(inFile, false);
        });
        if (match != present.end()) {
            ordered.push_back(*match);
            present.erase(match);
        }
    }
    ordered.insert(ordered.end(), present.begin(), present.end());
    return ordered;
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
    // wxFileConfig's own Flush deletes the file before it renames its
    // unsynced temporary file into place, so a kill in between leaves no file
    // at all. Its lines are taken from it instead and saved the safe way, in
    // the text's own encoding as a whole (line by line, a UTF-16 file would
    // gain a byte-order mark per line).
    // Save also marks wxFileConfig clean, so its destructor never writes the
    // file its own way.
    wxLogNull quiet;
    wxMemoryOutputStream lines;
    if (!m_config->Save(lines, wxConvUTF8))
        return false;
    const wxStreamBuffer& buffer = *lines.GetOutputStreamBuffer();
    const wxString text =
        wxString::FromUTF8(static_cast<const char*>(buffer.GetBufferStart()), lines.GetSize());
    const wxScopedCharBuffer bytes = text.mb_str(*m_conv);
    if (!text.empty() && bytes.length() == 0)
        return false;
    if (!ReplaceFileContents(m_path, std::string(bytes.data(), bytes.length())))
        return false;
    m_dirty = false;
    return true;
}
