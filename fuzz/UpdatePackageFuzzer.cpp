// Update packages (zip archives from the network, checked against their
// published SHA-256 first, but read by the same code whatever they hold).
// Whatever the bytes, every path handed on is relative, uses "/" only, has
// no empty, "." or ".." part and no NUL; files open and close in pairs; the
// entry count and the unpacked bytes stay within the limits.

#include "FuzzSupport.h"
#include "UpdatePackageReader.h"

#include <wx/mstream.h>

namespace {

class CheckingSink : public PackageSink {
public:
    explicit CheckingSink(const PackageLimits& limits) : m_limits(limits) {}

    bool AddFolder(const wxString& path) override
    {
        CheckPath(path);
        return true;
    }
    bool BeginFile(const wxString& path) override
    {
        FUZZ_CHECK(!m_inFile, "a file begins only after the last one ended");
        CheckPath(path);
        m_inFile = true;
        return true;
    }
    bool WriteFile(const char*, size_t length) override
    {
        FUZZ_CHECK(m_inFile, "data only inside a file");
        m_bytes += length;
        FUZZ_CHECK(m_bytes <= m_limits.maxTotalBytes, "the size limit holds");
        return true;
    }
    bool EndFile() override
    {
        FUZZ_CHECK(m_inFile, "a file ends only after it began");
        m_inFile = false;
        return true;
    }

private:
    void CheckPath(const wxString& path)
    {
        ++m_entries;
        FUZZ_CHECK(m_entries <= m_limits.maxEntries, "the entry limit holds");
        FUZZ_CHECK(!path.empty(), "a path is not empty");
        FUZZ_CHECK(path.find('\\') == wxString::npos, "no backslash");
        FUZZ_CHECK(path.find(wxUniChar(0)) == wxString::npos, "no NUL");
        FUZZ_CHECK(path[0] != '/', "relative");
        for (const wxString& part : wxSplit(path, '/', 0))
            FUZZ_CHECK(!part.empty() && part != "." && part != "..", "no empty, . or .. part");
    }

    const PackageLimits m_limits;
    size_t m_entries = 0;
    std::uint64_t m_bytes = 0;
    bool m_inFile = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // wxZipInputStream reports damaged archives through the log; the reader
    // turns them into refusals.
    PackageLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1024 * 1024;
    wxMemoryInputStream stream(data, size);
    CheckingSink sink(limits);
    const PackageResult result = ReadUpdatePackage(stream, sink, limits);
    FUZZ_CHECK(result.ok || !result.reason.empty(), "a refusal says why");
    return 0;
}
