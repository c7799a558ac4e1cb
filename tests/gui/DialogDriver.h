#pragma once

// Working a dialog's real controls as a person does: clicks and typing become
// the events the controls raise, found by window name. The window's modal
// seam hands the dialog to a script instead of a modal loop.

#include "EventLoop.h"
#include "MainFrame.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>

template <typename Control>
Control* FindIn(wxWindow& parent, const wxString& name)
{
    return dynamic_cast<Control*>(wxWindow::FindWindowByName(name, &parent));
}

// A click on the button called `name`.
inline void ClickButton(wxWindow& parent, const wxString& name)
{
    auto* button = FindIn<wxButton>(parent, name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->IsShown()) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Types `text` into the entry called `name`, replacing what it held (raises
// the entry's text event like typing does).
inline void TypeInto(wxWindow& parent, const wxString& name, const wxString& text)
{
    auto* entry = FindIn<wxTextCtrl>(parent, name);
    ASSERT_NE(entry, nullptr) << name;
    entry->SetFocus();
    entry->SetValue(text);
}

// Enter in the entry called `name`.
inline void PressEnter(wxWindow& parent, const wxString& name)
{
    auto* entry = FindIn<wxTextCtrl>(parent, name);
    ASSERT_NE(entry, nullptr) << name;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, entry->GetId());
    enter.SetEventObject(entry);
    enter.SetString(entry->GetValue());
    entry->GetEventHandler()->ProcessEvent(enter);
}

// While it lives, the window's modal dialogs are handed to `script`, shown
// (not modally) so they lay out as on screen; the dialog's return code is
// what the modal show answers. Puts the previous function back afterwards.
class ModalScript {
public:
    explicit ModalScript(std::function<void(wxDialog&)> script)
        : m_previous(MainFrame::Instance()->GetModalFunction())
    {
        MainFrame::Instance()->SetModalFunction([this, script](wxDialog& dialog) {
            ++shown;
            dialog.SetReturnCode(0);
            dialog.Show();
            RunEventLoopFor(std::chrono::milliseconds(50));
            script(dialog);
            const int code = dialog.GetReturnCode();
            dialog.Hide();
            return code;
        });
    }
    ~ModalScript() { MainFrame::Instance()->SetModalFunction(m_previous); }

    int shown = 0;

private:
    ModalFunction m_previous;
};
