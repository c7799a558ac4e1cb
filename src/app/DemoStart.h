#pragma once

// The demo's first steps once its window shows: the log tells that the
// programmer box is virtual, in plain text (nothing is wrong; the information
// level is drawn red like an error), and the demo job is loaded.

#include "AppPaths.h"
#include "MainFrame.h"
#include "ProgramManager.h"

constexpr const char* kDemoSummary =
    "The programmer application against a virtual programmer box holding a sample\n"
    "chip, with a demo job loaded. Nothing here talks to real hardware.";

inline void StartDemo(MainFrame& frame, const wxString& deviceName)
{
    frame.Log("Demo: the programmer box is virtual (a simulated " + deviceName +
                  " target); no hardware is used.",
              LevelNormal);
    frame.Manager().StartLoadProgramConfig(GetConfigDir() + "qz8n16-demo.pcf");
}
