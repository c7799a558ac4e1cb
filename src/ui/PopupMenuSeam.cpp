/*
 * Hands the menu to the toolkit's popup; the caller keeps ownership.
 */
#include "PopupMenuSeam.h"

#include <wx/menu.h>
#include <wx/window.h>

void PopupMenuAtMouse(wxWindow& window, wxMenu& menu)
{
    window.PopupMenu(&menu);
}
