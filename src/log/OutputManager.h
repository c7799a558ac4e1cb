#pragma once

#include "LogLevel.h"

#include <wx/string.h>

class wxStyledTextCtrl;
class wxWindowDestroyEvent;

// A log level as callers pass it: one of LogLevel's values; anything else is
// written like LevelNormal.
using OutputLevel = int;

// The output log: time-stamped, coloured lines in a read-only styled text
// control. One instance, used on the GUI thread only.
//
// The log does not know the window that shows it: the window hands its
// control over with Attach() once it has built it. Until then, and after the
// control is destroyed, lines are dropped.
class OutputManager {
public:
    // The one manager, created on the first call and kept until exit.
    static OutputManager& Instance();

    virtual ~OutputManager();
    OutputManager(const OutputManager&) = delete;
    OutputManager& operator=(const OutputManager&) = delete;

    // Makes `control` the log: read-only, no undo, the level colours. New lines
    // follow what the control already holds, which keeps its colours; the
    // scroll width starts again from the next line.
    void Attach(wxStyledTextCtrl* control);

    // Appends `text` as one stamped line per line of the message, coloured by
    // `level`. An empty text is ignored.
    void Output(const wxString& text, OutputLevel level);

    // Removes every line.
    void Clear();

private:
    OutputManager() = default;

    void SetUpControl();
    void OnControlDestroyed(wxWindowDestroyEvent& event);
    void WriteCompleteLines();
    void WriteLine(const wxString& piece);
    void GrowScrollWidthTo(int line);
    void ColourNewLines();

    wxString m_pendingText;
    OutputLevel m_currentLevel = LevelNormal;
    wxStyledTextCtrl* m_control = nullptr;
    int m_widestLine = -1;
    int m_firstUnstyledLine = -1;
};
