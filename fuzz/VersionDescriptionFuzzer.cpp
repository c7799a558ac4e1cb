// The update server's version description (INI text). It is read only after
// its signature checked, but a publisher's mistake must still not crash or
// assert: the same text read from a file and from memory gives the same
// values, values are single lines, and the file list is trimmed.

#include "FuzzSupport.h"
#include "settings/VersionConfigFile.h"

#include <wx/crt.h>

namespace {

void CheckValue(const wxString& value)
{
    FUZZ_CHECK(value.find('\n') == wxString::npos, "a value is one line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("checkupdatefile");
    const std::string text = AsText(data, size);
    scratch.Write(text);
    const VersionConfigFile fromFile(scratch.Path());
    const auto fromText = VersionConfigFile::FromText(text);
    FUZZ_CHECK(fromFile.IsOk() && fromText->IsOk(), "any text is read");
    FUZZ_CHECK(scratch.Read() == text, "reading writes nothing");
    FUZZ_CHECK(fromFile.GetAppVersion() == fromText->GetAppVersion() &&
                   fromFile.GetFirmwareVersion() == fromText->GetFirmwareVersion() &&
                   fromFile.GetAppPackageHash() == fromText->GetAppPackageHash() &&
                   fromFile.GetFirmwarePackageHash() == fromText->GetFirmwarePackageHash() &&
                   fromFile.GetFileList() == fromText->GetFileList(),
               "file and memory read alike");
    CheckValue(fromText->GetAppVersion());
    CheckValue(fromText->GetFirmwareVersion());
    for (const wxString& entry : fromText->GetFileList()) {
        CheckValue(entry);
        FUZZ_CHECK(entry.empty() || (!wxIsspace(entry[0]) && !wxIsspace(entry.Last())),
                   "file list values are trimmed");
    }
    return 0;
}
