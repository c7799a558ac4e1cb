#pragma once

#include <wx/string.h>

#include <string>

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending in a slash.
    wxString Path() const { return m_path; }
    // The full path of a file or folder inside it.
    wxString PathOf(const wxString& relative) const { return m_path + relative; }

    // Writes bytes to a file inside, making its folders; returns its path.
    wxString Write(const wxString& relative, const std::string& bytes) const;
    // Writes a plain description text scrambled, as the installation holds it.
    wxString WriteScrambled(const wxString& relative, const std::string& plainText) const;
    // The bytes of a file inside; empty when it cannot be read.
    std::string Read(const wxString& relative) const;

private:
    wxString m_path;
};

// The bytes of a fixture file under tests/data/.
std::string ReadTestData(const std::string& relative);
