#pragma once

// How the window pops up its context menus. Under GTK the toolkit's popup
// runs a loop of its own until the menu closes, so it goes through a
// replaceable function: tests hand it one that chooses an item of the real
// menu the window built, as a click on that item does.

#include <functional>

class wxMenu;
class wxWindow;

// Shows `menu` over `window` at the mouse position and returns once it has
// closed; a chosen item's command has been sent to `window` by then.
using PopupMenuFunction = std::function<void(wxWindow& window, wxMenu& menu)>;

// The real one: the toolkit's popup.
void PopupMenuAtMouse(wxWindow& window, wxMenu& menu);
