#pragma once

#include <wx/string.h>

// The one interface through which the program reaches its files and the
// programmer device. Objects come from AppFileFactory, which parses the file
// while creating the object; callers test IsOk and read what the concrete
// class exposes. Every operation of this base answers false.
class AppFile {
public:
    AppFile() = default;
    // The name is kept exactly as given; it is the path the object stands for.
    explicit AppFile(const wxString& fileName);
    AppFile(const AppFile&) = delete;
    AppFile& operator=(const AppFile&) = delete;

    virtual bool Load(const wxString& path);
    virtual bool Save();
    bool IsNameEmpty() const { return m_fileName.empty(); }
    virtual bool IsOk() const;
    virtual bool Open();
    virtual bool Close();
    virtual bool IsOpen() const;
    wxString GetFileName() const { return m_fileName; }

    // The short status word some kinds leave while loading (the image result
    // words); empty when the kind sets none.
    wxString GetStatusText() const { return m_statusText; }

    virtual ~AppFile();

protected:
    void SetFileName(const wxString& fileName) { m_fileName = fileName; }
    void SetStatusText(const wxString& status) { m_statusText = status; }

private:
    wxString m_fileName;
    wxString m_statusText;
};
