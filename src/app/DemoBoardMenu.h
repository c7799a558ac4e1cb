#pragma once

#include <memory>

class MainFrame;
class VirtualProgrammerBox;

// The demo's stand-in for the operator's hand at the socket: a "Demo" menu
// whose check item takes the simulated board off the virtual box and puts a
// fresh one on, so automatic mode can be tried board after board. Only the
// demo has it; the real program never talks to a virtual box.
void AddDemoBoardMenu(MainFrame& frame, std::shared_ptr<VirtualProgrammerBox> box);

// The check item's label, for tests that find it.
inline constexpr const char* kDemoBoardItemText = "Board on the Programmer";
