#include "FirstPaintExit.h"

#include <wx/app.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>

void ExitAfterFirstPaintWhenAsked(wxWindow& window)
{
    const char* asked = std::getenv("VELK_EXIT_AFTER_FIRST_PAINT");
    if (asked == nullptr || *asked == '\0')
        return;
    window.Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        event.Skip();
        // The toolkit draws the whole window in one pass; once the loop is
        // back from it, every control has painted.
        wxTheApp->CallAfter([] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    });
}
