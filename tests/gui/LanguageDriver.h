#pragma once

// Choosing the interface language as a person does, through View → Language.

#include "MainFrame.h"

#include <wx/menu.h>

// View → Language: the submenu of Chinese (0) and English (1).
inline wxMenu* LanguageMenu()
{
    wxMenuBar* bar = MainFrame::Instance()->GetMenuBar();
    return bar->GetMenu(1)->GetMenuItems().GetLast()->GetData()->GetSubMenu();
}

// Chooses a language as a click on its radio item does: the item ticks
// itself, then the command runs.
inline void ChooseLanguage(int position)
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuItem* item = LanguageMenu()->FindItemByPosition(position);
    item->Check(true);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}
