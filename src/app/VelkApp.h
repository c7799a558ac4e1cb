#pragma once

#include <wx/app.h>

#include <functional>
#include <memory>

class IHidBackend;
class MainFrame;

// The application object: brings up the main window in the documented order.
class VelkApp : public wxApp {
public:
    // Runs on the GUI thread once the window is shown (the demo uses it).
    using StartupAction = std::function<void(MainFrame&)>;

    VelkApp() = default;
    explicit VelkApp(StartupAction afterStart) : m_afterStart(std::move(afterStart)) {}
    ~VelkApp() override;
    bool OnInit() override;

private:
    StartupAction m_afterStart;
};

wxDECLARE_APP(VelkApp);

// Runs the application with the given HID backend installed first, before
// anything asks for the device object. The application passes hidapi, the
// demo the virtual programmer box.
int RunVelkApp(int argc, char** argv, std::shared_ptr<IHidBackend> backend,
               VelkApp::StartupAction afterStart = {});
