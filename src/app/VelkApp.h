#pragma once

#include "ToolkitGlProbe.h"

#include <wx/app.h>

#include <functional>
#include <memory>

class IHidBackend;
class MainFrame;
class SingleInstance;

// What --help says each program is.
constexpr const char* kAppSummary =
    "The desktop application of the USB chip programmer: set up programming jobs,\n"
    "program, verify and read target chips, and keep jobs as configuration files.";

// The application object: brings up the main window in the documented order.
class VelkApp : public wxApp {
public:
    // Runs on the GUI thread once the window is shown (the demo uses it).
    using StartupAction = std::function<void(MainFrame&)>;

    VelkApp();
    explicit VelkApp(StartupAction afterStart);
    ~VelkApp() override;
    bool OnInit() override;
    int OnExit() override;

    // `*flag` becomes true when OnInit finds this installation's program
    // running already and hands the start over to it (no window is made).
    void SetHandOverFlag(bool* flag) { m_handedOver = flag; }

private:
    // False when another program of this installation runs; it was asked to
    // bring its window to the front.
    bool ClaimInstallation();

    StartupAction m_afterStart;
    ToolkitGlProbe m_glProbe;
    std::unique_ptr<SingleInstance> m_instance;
    bool* m_handedOver = nullptr;
};

wxDECLARE_APP(VelkApp);

// Runs the application with the given HID backend installed first, before
// anything asks for the device object. The application passes hidapi, the
// demo the virtual programmer box. --help and --version are answered before
// the toolkit starts, so they need no display.
int RunVelkApp(int argc, char** argv, std::shared_ptr<IHidBackend> backend,
               VelkApp::StartupAction afterStart = {}, const char* summary = kAppSummary);
