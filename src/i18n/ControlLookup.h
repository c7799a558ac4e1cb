#pragma once

#include <wx/string.h>
#include <wx/window.h>

// Finding a control below a window by its window name (every layout names its
// controls after their members). Null when it is missing or of another class,
// so a layout that lacks a control leaves its text alone.
template <typename Control>
Control* FindNamedControl(wxWindow* parent, const wxString& name)
{
    return parent ? dynamic_cast<Control*>(wxWindow::FindWindowByName(name, parent)) : nullptr;
}
