#pragma once

#include "settings/IniEntryOrder.h"

#include <wx/string.h>

#include <memory>
#include <mutex>
#include <vector>

class wxFileConfig;
class wxMBConv;

// Base of the settings-style files: one INI file read and written through
// wxFileConfig, with no global file, and its encoding found from the text (a
// byte-order mark, else UTF-8, else ISO-8859-1). Nothing here reports
// through the log: the files library shows no message, and wxFileConfig's
// complaints about a file would otherwise reach the user as dialogs.
//
// A file with a line longer than kMaxTextLineBytes is not read (its lines are
// a few dozen bytes; a longer one is a broken or hostile file, and would be
// held whole) and is never written: it reads as empty and GetErrorDetail says
// why.
class AppInitFile {
public:
    // An empty path reads no file and writes none.
    explicit AppInitFile(const wxString& path);
    // Writes pending changes back to the file.
    virtual ~AppInitFile();
    AppInitFile(const AppInitFile&) = delete;
    AppInitFile& operator=(const AppInitFile&) = delete;

    // The names of the group's own entries in file order ("/Device_List"
    // names the INI section Device_List); empty for a missing group.
    std::vector<wxString> GetEntryNames(const wxString& groupPath) const;
    // The value under a full key ("/AppSettings/Language"); empty when absent.
    // Keys match ignoring letter case, as everywhere in wxFileConfig; readers
    // that need exact names compare GetEntryNames themselves.
    wxString ReadText(const wxString& key) const;

    // Why the file was not read (a line too long), naming the file and the
    // line; empty when it was read or is missing.
    wxString GetErrorDetail() const { return m_errorDetail; }

    // Sets one key in the file as it is on disk now, not as this object read
    // it: what another process changed meanwhile stays, and so does every
    // other line. Saved the safe way, and only when the value differs. This
    // object's own copy is left as it is. False when the file was not read or
    // could not be written.
    bool WriteTextToFile(const wxString& key, const wxString& value) const;

protected:
    void WriteText(const wxString& key, const wxString& value);
    // Writes pending changes to the file now, replacing it whole (temporary
    // file, synced, renamed over it); false when that failed, and the file is
    // then as it was.
    bool Flush();

private:
    bool SaveLocked();

    const wxString m_path;
    wxString m_errorDetail;
    // The conversion the file was read with; it writes the file back in the
    // same encoding.
    std::unique_ptr<wxMBConv> m_conv;
    // Whether the file's lines end in CR LF; a save keeps them so.
    bool m_crLf = false;
    // Whether anything was written since the file was read or last saved.
    bool m_dirty = false;
    // wxFileConfig moves its current group even to read a value, so every use
    // of the configuration object, reads included, holds this.
    mutable std::mutex m_configMutex;
    std::unique_ptr<wxFileConfig> m_config;
    IniEntryOrder m_entryOrder;
};
