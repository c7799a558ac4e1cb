#pragma once

#include <wx/string.h>

#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, with a trailing slash.
    const wxString& Folder() const { return m_folder; }
    wxString PathOf(const wxString& name) const { return m_folder + name; }
    // Writes the bytes as they are (no line-end translation); returns the path.
    wxString Write(const wxString& name, const std::string& bytes) const;
    std::string Read(const wxString& name) const;

private:
    wxString m_folder;
};
