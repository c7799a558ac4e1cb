/*
 * Backs the tests' temporary files: the constructor claims a unique folder, Write and
 * WriteScrambled fill it, Read takes bytes back and the destructor removes the whole tree. A
 * folder or file that cannot be made is reported as a failure of the running test, without
 * stopping it.
 */
#include "ScratchFolder.h"

#include "FileContents.h"
#include "catalogue/DescriptionKey.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <fstream>
#include <sstream>

ScratchFolder::ScratchFolder()
{
    const wxString base = wxFileName::CreateTempFileName("velk-catalogue-");
    // CreateTempFileName reserves the name by creating an empty file, which must go before a
    // folder can take that name.
    wxRemoveFile(base);
    EXPECT_TRUE(wxFileName::Mkdir(base, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) << base;
    m_path = base + "/";
}

ScratchFolder::~ScratchFolder()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString ScratchFolder::Write(const wxString& relative, const std::string& bytes) const
{
    const wxString path = PathOf(relative);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

wxString ScratchFolder::WriteScrambled(const wxString& relative, const std::string& plainText) const
{
    std::string scrambled = plainText;
    // The key is applied in place, so it works on a copy and the caller's text stays plain.
    ApplyDescriptionKey(scrambled.data(), scrambled.size());
    return Write(relative, scrambled);
}

std::string ScratchFolder::Read(const wxString& relative) const
{
    std::string bytes;
    ReadFileContents(PathOf(relative), bytes);
    return bytes;
}

std::string ReadTestData(const std::string& relative)
{
    std::ifstream in(std::string(VELK_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
