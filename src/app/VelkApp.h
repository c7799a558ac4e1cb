#pragma once

#include <wx/app.h>

#include <memory>

class IHidBackend;

// The application object: brings up the main window in the documented order.
class VelkApp : public wxApp {
public:
    ~VelkApp() override;
    bool OnInit() override;
};

wxDECLARE_APP(VelkApp);

// Runs the application with the given HID backend installed first, before
// anything asks for the device object. The application passes hidapi, the
// demo the virtual programmer box.
int RunVelkApp(int argc, char** argv, std::shared_ptr<IHidBackend> backend);
