#pragma once

// What the main window shows of its language: title, menus, tool tips and
// every named label, check box and button with its size. A test compares the
// window after language switches with a fresh start in that language, which
// a child process of the GUI tests writes to a file.

#include <wx/string.h>

#include <vector>

class wxFrame;
class wxWindow;

struct ControlShot {
    wxString name;
    wxString label;
    int width = 0;
    int height = 0;
    int bestWidth = 0;
    int bestHeight = 0;
    bool fixedToText = false; // its size is its text's: compared exactly
};

struct WindowShot {
    wxString title;
    std::vector<wxString> menus;    // menu titles and item labels, in order
    std::vector<wxString> toolTips; // in tool order
    std::vector<ControlShot> controls;
};

// The texts that depend on the language only: the option labels, summary
// values and status fields follow the device, the job and the engine, and
// are left out.
WindowShot TakeWindowShot(wxFrame& frame);
bool WriteWindowShot(const WindowShot& shot, const wxString& path);
bool ReadWindowShot(const wxString& path, WindowShot& shot);

// With VELK_GUI_PICTURES naming a folder, saves a PNG of what the screen
// shows of `window` there as `name`.png, for a person to look at; without it
// does nothing.
void SaveWindowPicture(wxWindow& window, const wxString& name);

// Pairs of shown sibling controls whose rectangles overlap, as "a / b".
std::vector<wxString> OverlappingControls(wxFrame& frame);
