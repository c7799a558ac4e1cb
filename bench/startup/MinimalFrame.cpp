// The reference of the start-up benchmark: the least a toolkit program does
// to show a window, an application object and one empty frame, built with
// the same toolkit libraries and flags as the application and ending after
// its first paint the same way.

#include "FirstPaintExit.h"

#include <wx/app.h>
#include <wx/frame.h>

namespace {

class MinimalApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Programmer");
        ExitAfterFirstPaintWhenAsked(*frame);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(MinimalApp);
