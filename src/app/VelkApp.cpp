#include "VelkApp.h"

#include "DeviceSetup.h"
#include "MainFrame.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(VelkApp);

namespace {

// A failed internal check goes to standard error: a modal assertion box in
// the middle of a production run helps nobody, and the checks all have a
// safe way out.
void ReportAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message)
{
    std::fprintf(stderr, "%s:%d: %s: check failed: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(),
                 message.utf8_str().data());
}

} // namespace

VelkApp::~VelkApp() = default;

bool VelkApp::OnInit()
{
    wxSetAssertHandler(ReportAssertion);
    // Constructing the window also reads the settings and fills the lists.
    MainFrame* frame = MainFrame::Instance();
    frame->SetAppName(GetAppName());
    // The window read the language from the settings; its texts go in before
    // it is first seen.
    frame->ApplyLanguage();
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
