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
    if (m_afterStart) {
        CallAfter([this] {
            if (MainFrame* shown = MainFrame::Instance())
                m_afterStart(*shown);
        });
    }
    return true;
}

int RunVelkApp(int argc, char** argv, std::shared_ptr<IHidBackend> backend,
               VelkApp::StartupAction afterStart)
{
    InstallDeviceLink(std::move(backend));
    wxApp::SetInstance(new VelkApp(std::move(afterStart)));
    return wxEntry(argc, argv);
}
