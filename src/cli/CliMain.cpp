// velkprog-cli: the programmer's operations from a script or a production
// line, through the same engine as the window, on the base library only (no
// display needed).

#include "CliLogCommand.h"
#include "CliOptions.h"
#include "CliReportCommand.h"
#include "CliSession.h"
#include "InterruptWatcher.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace {

// A failed internal check goes to standard error, as in the application.
void ReportAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message)
{
    std::fprintf(stderr, "%s:%d: %s: check failed: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(),
                 message.utf8_str().data());
}

} // namespace

int main(int argc, char** argv)
{
    // First of all, before any thread exists, so every thread inherits the
    // blocked signals.
    InterruptWatcher interrupt;

    const CliOptions options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(CliHelpText().c_str(), stdout);
        return CliExit::kSuccess;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "velkprog-cli: %s\nTry velkprog-cli --help.\n", options.error.c_str());
        return CliExit::kUsage;
    }
    // A production line's Ctrl-C first lets the board on the socket finish.
    if (options.command == "auto")
        interrupt.FinishBoardFirst();
    wxApp::SetInstance(new wxAppConsole());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "velkprog-cli: the base library could not start\n");
        return CliExit::kFailed;
    }
    wxSetAssertHandler(ReportAssertion);
    int code = CliExit::kFailed;
    // The listing commands read the installation's settings, so they come
    // after the base library has started; they touch no box.
    if (options.command == "log" || options.command == "report") {
        code = options.command == "log" ? RunLogCommand(options) : RunReportCommand(options);
    } else if (wxTheApp->CallOnInit()) {
        CliSession session(options, interrupt);
        code = session.Run();
    }
    wxEntryCleanup();
    return code;
}
