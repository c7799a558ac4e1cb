#include "VelkApp.h"

#include "AppPaths.h"
#include "CommandLine.h"
#include "DeviceSetup.h"
#include "FirstPaintExit.h"
#include "MainFrame.h"
#include "SingleInstance.h"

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

VelkApp::VelkApp()
{
    // The application object is made before the toolkit opens the display.
    m_glProbe.SkipAtDisplayOpening();
}

VelkApp::VelkApp(StartupAction afterStart) : VelkApp()
{
    m_afterStart = std::move(afterStart);
}

VelkApp::~VelkApp() = default;

bool VelkApp::ClaimInstallation()
{
    m_instance = std::make_unique<SingleInstance>(GetAppDir());
    if (m_instance->IsFirst()) {
        // Later starts of this installation raise this window.
        m_instance->Listen([] {
            MainFrame* frame = MainFrame::Instance();
            if (!frame)
                return;
            frame->Iconize(false);
            frame->Show(true);
            frame->Raise();
            frame->Log("The program was started again; this window is the one running.", LevelInfo);
        });
        return true;
    }
    const wxString name = GetAppName();
    if (m_instance->RaiseFirst()) {
        std::fprintf(stderr,
                     "%s is already running for this installation; its window was brought to "
                     "the front.\n",
                     name.utf8_str().data());
        if (m_handedOver)
            *m_handedOver = true;
    } else {
        std::fprintf(stderr,
                     "%s is already running for this installation, but it does not answer.\n",
                     name.utf8_str().data());
    }
    m_instance.reset();
    return false;
}

int VelkApp::OnExit()
{
    // The socket, its watch in the event loop and the lock go before the
    // toolkit's own clean-up.
    m_instance.reset();
    return wxApp::OnExit();
}

bool VelkApp::OnInit()
{
    m_glProbe.RestoreSetting();
    wxSetAssertHandler(ReportAssertion);
    // Two programs on one installation would write the same settings and
    // configurations over each other.
    if (!ClaimInstallation())
        return false;
    // Constructing the window also reads the settings and fills the lists.
    MainFrame* frame = MainFrame::Instance();
    frame->SetAppName(GetAppName());
    // The window read the language from the settings; its texts go in before
    // it is first seen.
    frame->ApplyLanguage();
    ExitAfterFirstPaintWhenAsked(*frame);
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
               VelkApp::StartupAction afterStart, const char* summary)
{
    if (const std::optional<int> status = HandleCommandLine(argc, argv, summary, stdout))
        return *status;
    InstallDeviceLink(std::move(backend));
    auto* app = new VelkApp(std::move(afterStart));
    wxApp::SetInstance(app);
    // The toolkit deletes the application object before wxEntry returns.
    bool handedOver = false;
    app->SetHandOverFlag(&handedOver);
    const int status = wxEntry(argc, argv);
    // A start handed over to the running program has done what was asked.
    return handedOver ? 0 : status;
}
