#pragma once

// Working a dialog's real controls as a person does: clicks and typing become
// the events the controls raise, found by window name. The window's modal
// seam hands the dialog to a script instead of a modal loop.

#include "EventLoop.h"
#include "MainFrame.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>

// The window called `name` below `parent`. In the main window, pages not
// shown yet are built first, as a person reaching the control would have
// opened its page.
inline wxWindow* FindNamed(wxWindow& parent, const wxString& name)
{
    if (auto* frame = dynamic_cast<MainFrameBase*>(&parent))
        frame->BuildAllPages();
    return wxWindow::FindWindowByName(name, &parent);
}

template <typename Control>
Control* FindIn(wxWindow& parent, const wxString& name)
{
    return dynamic_cast<Control*>(FindNamed(parent, name));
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

// A click on the check box called `name`: it flips and reports its state.
inline void ClickCheckBox(wxWindow& parent, const wxString& name)
{
    auto* box = FindIn<wxCheckBox>(parent, name);
    ASSERT_NE(box, nullptr) << name;
    box->SetValue(!box->GetValue());
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(click);
}

// Picks entry `index` from the list of the combo box called `name`.
inline void ChooseInCombo(wxWindow& parent, const wxString& name, int index)
{
    auto* combo = FindIn<wxComboBox>(parent, name);
    ASSERT_NE(combo, nullptr) << name;
    ASSERT_LT(index, static_cast<int>(combo->GetCount())) << name;
    combo->SetSelection(index);
    wxCommandEvent choose(wxEVT_COMBOBOX, combo->GetId());
    choose.SetEventObject(combo);
    choose.SetInt(index);
    choose.SetString(combo->GetString(index));
    combo->GetEventHandler()->ProcessEvent(choose);
}

// Types `text` into the entry called `name`, replacing what it held (raises
// the entry's text event like typing does).
inline void TypeInto(wxWindow& parent, const wxString& name, const wxString& text)
{
    wxWindow* window = FindNamed(parent, name);
    auto* entry = dynamic_cast<wxTextEntry*>(window);
    ASSERT_NE(entry, nullptr) << name;
    window->SetFocus();
    entry->SetValue(text);
}

// Enter in the entry called `name`.
inline void PressEnter(wxWindow& parent, const wxString& name)
{
    wxWindow* window = FindNamed(parent, name);
    auto* entry = dynamic_cast<wxTextEntry*>(window);
    ASSERT_NE(entry, nullptr) << name;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, window->GetId());
    enter.SetEventObject(window);
    enter.SetString(entry->GetValue());
    window->GetEventHandler()->ProcessEvent(enter);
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
