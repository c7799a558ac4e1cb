// The demo: the application against the virtual programmer box, holding the
// sample QZ8N16 chip, with the demo job loaded. Nothing here talks to real
// hardware, and the log says so first.

#include "DemoBoardMenu.h"
#include "DemoStart.h"
#include "VelkApp.h"
#include "VirtualBench.h"

#include <chrono>

int main(int argc, char** argv)
{
    VirtualBench bench = MakeVirtualBench(SampleChipLayout());
    // A USB full-speed interrupt endpoint moves one report per millisecond.
    bench.box->SetReportDelay(std::chrono::milliseconds(1));
    return RunVelkApp(
        argc, argv, bench.bus,
        [box = bench.box](MainFrame& frame) {
            StartDemo(frame, wxString(SampleChipLayout().deviceName));
            AddDemoBoardMenu(frame, box);
        },
        kDemoSummary);
}
