#include "DemoBoardMenu.h"

#include "MainFrame.h"
#include "VirtualProgrammerBox.h"

#include <wx/menu.h>

void AddDemoBoardMenu(MainFrame& frame, std::shared_ptr<VirtualProgrammerBox> box)
{
    wxMenuBar* bar = frame.GetMenuBar();
    if (!bar || !box)
        return;
    const wxWindowID id = wxWindow::NewControlId();
    auto* menu = new wxMenu();
    menu->AppendCheckItem(id, wxString(kDemoBoardItemText) + "\tCtrl+B",
                          "Take the simulated board off the programmer, or put a fresh one on.");
    // After the menus the language switch relabels: this one stays as it is.
    bar->Append(menu, "Demo");
    frame.Bind(
        wxEVT_MENU,
        [box](wxCommandEvent& event) {
            if (event.IsChecked())
                box->PlaceTarget();
            else
                box->RemoveTarget();
        },
        id);
    // The mark follows the box itself, whoever moved the board.
    frame.Bind(
        wxEVT_UPDATE_UI, [box](wxUpdateUIEvent& event) { event.Check(box->TargetPlaced()); }, id);
}
