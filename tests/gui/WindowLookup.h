#pragma once

// Finding the main window's controls the way the rest of the program names
// them: by window name.

#include "MainFrame.h"

#include <gtest/gtest.h>
#include <wx/window.h>

// The control called `name` in the main window, or null when it is missing
// or of another class. Pages not shown yet are built first, as a person
// reaching the control would have opened its page.
template <typename Control>
Control* FindControl(const wxString& name)
{
    MainFrame* frame = MainFrame::Instance();
    if (!frame)
        return nullptr;
    frame->BuildAllPages();
    return dynamic_cast<Control*>(wxWindow::FindWindowByName(name, frame));
}
