#include "VelkApp.h"

#include "DeviceSetup.h"
#include "MainFrame.h"

wxIMPLEMENT_APP_NO_MAIN(VelkApp);

VelkApp::~VelkApp() = default;

bool VelkApp::OnInit()
{
    // Constructing the window also reads the settings and fills the lists.
    MainFrame* frame = MainFrame::Instance();
    frame->SetAppName(GetAppName());
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}

int RunVelkApp(int argc, char** argv, std::shared_ptr<IHidBackend> backend)
{
    InstallDeviceLink(std::move(backend));
    return wxEntry(argc, argv);
}
