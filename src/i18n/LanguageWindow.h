#pragma once

#include <wx/string.h>

class wxFrame;

// What the language module needs of the main window beyond finding its
// controls by window name: the frame itself (menu bar, tool bar, title) and
// the status bar operation, which owns the bar's colours.
class LanguageWindow {
public:
    virtual wxFrame& GetLanguageFrame() = 0;
    virtual void SetStatus(int field, const wxString& text, bool warn) = 0;

protected:
    ~LanguageWindow() = default;
};
