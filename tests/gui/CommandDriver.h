#pragma once

// Giving the main window commands as a person does: menu items, tools and a
// choice in the configuration list become the events those controls raise.
// And reading the log, where the engine's results show.

#include "EventLoop.h"
#include "MainFrame.h"
#include "ToolIds.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

#include <chrono>

// Menu positions: File 0 (New Config, Save Config, Save Config as, -, Exit),
// View 1 (.., .., -, Clean Output), Help 3 (User Manual, Check, About).
inline void PressMenu(size_t menu, size_t position)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(menu)->FindItemByPosition(position);
    ASSERT_NE(item, nullptr);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

inline void PressTool(const char* toolName)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    wxCommandEvent event(wxEVT_TOOL, ToolId(toolName));
    event.SetEventObject(frame->GetToolBar());
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(event);
}

// Chooses `name` in the configuration list as a click in its drop-down does:
// the list opens, the entry becomes the current one and is reported.
inline void ChooseConfig(const wxString& name)
{
    auto* combo = FindControl<wxComboBox>("m_comboBoxUserConfig");
    ASSERT_NE(combo, nullptr);
    wxCommandEvent open(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
    open.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(open);
    const int index = combo->FindString(name, true);
    ASSERT_NE(index, wxNOT_FOUND) << name;
    // GTK reports only a change of the current entry.
    ASSERT_NE(combo->GetSelection(), index) << "the list would not report this choice";
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(index);
    event.SetString(name);
    combo->GetEventHandler()->ProcessEvent(event);
}

inline wxString LogText()
{
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    return log ? log->GetText() : wxString();
}

// Whether `text` shows in the log after position `from` within 20 s.
inline bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; },
                             std::chrono::seconds(20));
}
