#pragma once

#include <wx/string.h>

class wxFrame;

// What the language module needs of the main window beyond finding its
// controls by window name: the frame itself (menu bar, tool bar, title) and
// the status bar, whose fields the window owns.
class LanguageWindow {
public:
    virtual wxFrame& GetLanguageFrame() = 0;
    // The language's text for a status field. The window shows it only while
    // nothing has reported on that field: once the engine has told the
    // connection state, the device or a result, that stays on show, since a
    // switch of language changes none of them.
    virtual void ShowLanguageStatus(int field, const wxString& text) = 0;

protected:
    ~LanguageWindow() = default;
};
