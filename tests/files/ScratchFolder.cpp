/*
 * Gives a test a uniquely named folder under the system's temporary directory. The constructor
 * creates it, Write and Read reach files in it by relative name, and the destructor deletes the
 * whole tree. Checks use EXPECT because gtest's ASSERT cannot return from a constructor or a
 * function with a result.
 */
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

ScratchFolder::ScratchFolder()
{
    // The temporary file gives a unique name; the folder takes its place.
    const wxString unique =
        wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/velk-files-");
    wxRemoveFile(unique);
    EXPECT_TRUE(wxFileName::Mkdir(unique, wxS_DIR_DEFAULT)) << unique;
    m_folder = unique + "/";
}

ScratchFolder::~ScratchFolder()
{
    wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
}

wxString ScratchFolder::Write(const wxString& name, const std::string& bytes) const
{
    const wxString path = PathOf(name);
    // Lets a name carry subfolders, as in "QZ/TRICKY.dvc"; with the FULL flag a folder that
    // already exists is no error.
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile file(path, "wb");
    EXPECT_TRUE(file.IsOpened()) << path;
    EXPECT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size()) << path;
    return path;
}

std::string ScratchFolder::Read(const wxString& name) const
{
    wxFFile file(PathOf(name), "rb");
    EXPECT_TRUE(file.IsOpened()) << PathOf(name);
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    EXPECT_EQ(file.Read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}
