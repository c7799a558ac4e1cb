#pragma once

class wxWindow;

// The start-up benchmark times a program from its spawn until its window has
// painted once, ours and a bare toolkit frame alike. When the environment
// variable VELK_EXIT_AFTER_FIRST_PAINT is set, the process ends with status 0
// right after the first paint of `window` has been handled, writing nothing;
// otherwise this does nothing.
void ExitAfterFirstPaintWhenAsked(wxWindow& window);
