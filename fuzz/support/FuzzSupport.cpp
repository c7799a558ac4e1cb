/*
 * Prepares a fuzzing process and gives its targets a common way to fail and a disk file for
 * readers that work by path. Start-up brings up the wx base library, routes its assertions to an
 * aborting handler and silences logging. Failed checks print a message and abort too. A scratch
 * object makes its folder first, then offers one path inside it, which a write truncates and a
 * read reopens.
 */
#include "FuzzSupport.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Keeps the caller's pointer, not a copy, so the string must outlive later assertions; null
// tolerates nothing.
const char* g_toleratedSource = nullptr;

void AbortOnAssert(const wxString& file, int line, const wxString& function,
                   const wxString& condition, const wxString& message)
{
    // Matched by suffix because the reported path may carry directories: "fileconf.cpp" also
    // accepts "src/common/fileconf.cpp".
    if (g_toleratedSource != nullptr && file.EndsWith(g_toleratedSource))
        return;
    std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(),
                 message.utf8_str().data());
    std::abort();
}

// Memory-backed where the system has it: the readers' saves force their
// files to disk, once per input.
wxString MakeScratchFolder()
{
    for (const wxString& root : {wxString("/dev/shm"), wxFileName::GetTempDir()}) {
        // mkdtemp fills in the six X's in place, hence the mutable string.
        std::string folder = (root + "/velk-fuzz-XXXXXX").utf8_string();
        if (wxDirExists(root) && mkdtemp(folder.data()) != nullptr)
            return wxString::FromUTF8(folder);
    }
    FuzzFailure(__FILE__, __LINE__, "cannot make a scratch folder");
}

} // namespace

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    if (!wxInitialize()) {
        std::fprintf(stderr, "cannot initialise the wxWidgets base library\n");
        std::abort();
    }
    wxSetAssertHandler(AbortOnAssert);
    wxLog::EnableLogging(false);
    return 0;
}

void TolerateLibraryAssertions(const char* sourceFile)
{
    g_toleratedSource = sourceFile;
}

void FuzzFailure(const char* file, int line, const std::string& what)
{
    std::fprintf(stderr, "broken promise at %s:%d: %s\n", file, line, what.c_str());
    std::abort();
}

// m_path is built from m_folder, so m_folder must stay declared first.
ScratchFile::ScratchFile(const wxString& name)
    : m_folder(MakeScratchFolder()), m_path(m_folder + "/" + name)
{
}

ScratchFile::~ScratchFile()
{
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder.fn_str().data(), ignored);
}

void ScratchFile::Write(const uint8_t* data, size_t size) const
{
    std::ofstream file(m_path.fn_str(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late write error still shows in the test below.
    file.close();
    if (!file)
        FuzzFailure(__FILE__, __LINE__, "cannot write the scratch file");
}

void ScratchFile::Write(const std::string& text) const
{
    Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string ScratchFile::Read() const
{
    std::ifstream file(m_path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool IsUpperHex(const std::string& text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}
