// The demo: the application against the virtual programmer box, holding the
// sample QZ8N16 chip, with the demo job loaded. Nothing here talks to real
// hardware, and the log says so first.

#include "AppPaths.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "VelkApp.h"
#include "VirtualBench.h"

#include <chrono>

int main(int argc, char** argv)
{
    VirtualBench bench = MakeVirtualBench(SampleChipLayout());
    // A USB full-speed interrupt endpoint moves one report per millisecond.
    bench.box->SetReportDelay(std::chrono::milliseconds(1));
    return RunVelkApp(argc, argv, bench.bus, [](MainFrame& frame) {
        frame.Log("Demo: the programmer box is virtual (a simulated " +
                      wxString(SampleChipLayout().deviceName) + " target); no hardware is used.",
                  LevelWarning);
        frame.Manager().StartLoadProgramConfig(GetConfigDir() + "qz8n16-demo.pcf");
    });
}
