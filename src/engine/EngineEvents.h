#pragma once

#include <wx/event.h>

// The engine's own events. They cross from the workers and the pulse timer to
// the program manager on the GUI thread through its pending-event queue.
// They are thread events (base library) whose integer payload is all they carry.

// Nothing posts it; its handler does nothing.
wxDECLARE_EVENT(wxEVT_PROGRAM_UPDATE, wxThreadEvent);
// A guarded request reconnected: show the connected device.
wxDECLARE_EVENT(wxEVT_PROGRAM_UPDATE_CONNECT, wxThreadEvent);
// A pulse tick: the payload is the gauge value.
wxDECLARE_EVENT(wxEVT_TIMER_PROCESS_LINE, wxThreadEvent);
// The pulse counter reached 100: stop the pulse, then show the payload.
wxDECLARE_EVENT(wxEVT_TIMER_PROCESS_END, wxThreadEvent);
// A block-wise operation moved on: the payload is a BlockProgress.
wxDECLARE_EVENT(wxEVT_BLOCK_PROGRESS, wxThreadEvent);
