#pragma once

// When the toolkit opens the display it loads the OpenGL driver stack (and
// with it, on many systems, a whole compiler library) in case a window draws
// with OpenGL. None of ours does, and that probe is a large part of the
// start-up, so it is turned off with the toolkit's own setting (GDK_GL) for
// as long as the display is being opened. A setting the user made is left
// as it is; ours is taken back afterwards, so programs started from this one
// (the manual's viewer, the install script) do not inherit it.
class ToolkitGlProbe {
public:
    // Before the toolkit starts.
    void SkipAtDisplayOpening();
    // Once the display is open.
    void RestoreSetting();

private:
    bool m_setByUs = false;
};
