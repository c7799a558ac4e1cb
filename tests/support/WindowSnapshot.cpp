/*
 * Walks the window tree to record texts and sizes, to find overlapping controls and to save
 * pictures. TakeWindowShot fills a WindowShot, WriteWindowShot turns it into tagged lines and
 * ReadWindowShot parses them back, so two processes can compare their windows; a change to the
 * record format has to be made in both. Taking a shot or a picture runs the event loop for a
 * while, so both need a TestEventLoop to exist.
 */
#include "WindowSnapshot.h"

#include "EventLoop.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

// Tells by the control's name whether its text changes with the program's state. Such controls are
// left out of a shot, since they could differ between two windows in the same language.
bool FollowsState(const wxString& name)
{
    // Automatic mode's panel shows a verdict and counts, hidden until it runs.
    return name.EndsWith("Value") || name.StartsWith("m_staticTextOption") ||
           name.StartsWith("m_staticTextAuto");
}

// Depth first: a submenu's labels follow directly after the item that opens it, and a separator
// counts as "-", so a moved separator shows up as a difference too.
void AddMenuLabels(wxMenu* menu, std::vector<wxString>& labels)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
        if (wxMenu* sub = item->GetSubMenu())
            AddMenuLabels(sub, labels);
    }
}

// Records a parent before its children and descends into containers that are not recorded
// themselves. Hidden controls are included; separate top-level windows such as dialogs are not.
void AddControls(wxWindow* window, std::vector<ControlShot>& controls)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        const wxString name = child->GetName();
        const bool isText = dynamic_cast<wxStaticText*>(child) != nullptr;
        const bool isCheck = dynamic_cast<wxCheckBox*>(child) != nullptr;
        const bool isButton = dynamic_cast<wxButton*>(child) != nullptr;
        // The "m_" prefix picks out the controls that were given a name of their own; a control
        // with the toolkit's default name is passed over.
        if ((isText || isCheck || isButton) && name.StartsWith("m_") && !FollowsState(name)) {
            ControlShot shot;
            shot.name = name;
            shot.label = child->GetLabel();
            shot.width = child->GetSize().x;
            shot.height = child->GetSize().y;
            shot.bestWidth = child->GetBestSize().x;
            shot.bestHeight = child->GetBestSize().y;
            shot.fixedToText = isText || isCheck;
            controls.push_back(shot);
        }
        AddControls(child, controls);
    }
}

// Compares siblings only, because GetRect is relative to the parent. A hidden child is skipped
// with everything below it, and pairs found deeper in the tree come before those of this window.
void AddOverlaps(wxWindow* window, std::vector<wxString>& overlaps)
{
    std::vector<wxWindow*> shown;
    for (wxWindow* child : window->GetChildren()) {
        // The tool bar and status bar lie outside the pages' area.
        if (child->IsTopLevel() || !child->IsShown() || dynamic_cast<wxToolBar*>(child) ||
            dynamic_cast<wxStatusBar*>(child))
            continue;
        // A static box is drawn around other controls and would overlap them by design, so it is
        // not compared; its children still are. Plain panels are likewise only descended into.
        if (dynamic_cast<wxControl*>(child) && !dynamic_cast<wxStaticBox*>(child))
            shown.push_back(child);
        AddOverlaps(child, overlaps);
    }
    for (size_t a = 0; a < shown.size(); ++a) {
        // Starting at a + 1 takes each pair once and no control with itself: three controls give
        // 0/1, 0/2 and 1/2. Rectangles that only touch do not count, such as x 0 with width 10
        // next to x 10.
        for (size_t b = a + 1; b < shown.size(); ++b) {
            if (shown[a]->GetRect().Intersects(shown[b]->GetRect()))
                overlaps.push_back(shown[a]->GetName() + " / " + shown[b]->GetName());
        }
    }
}

} // namespace

WindowShot TakeWindowShot(wxFrame& frame)
{
    WindowShot shot;
    shot.title = frame.GetTitle();
    if (wxMenuBar* bar = frame.GetMenuBar()) {
        for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
            shot.menus.push_back(bar->GetMenuLabelText(m));
            AddMenuLabels(bar->GetMenu(m), shot.menus);
        }
    }
    if (wxToolBar* tools = frame.GetToolBar()) {
        for (size_t t = 0; t < tools->GetToolsCount(); ++t)
            shot.toolTips.push_back(tools->GetToolByPos(int(t))->GetShortHelp());
    }
    // A page is laid out for the screen when it is shown: each is shown in
    // turn, as a person going through them sees it.
    auto* book =
        dynamic_cast<wxSimplebook*>(wxWindow::FindWindowByName("m_simpleBookProg", &frame));
    // Without the book the whole frame is walked; with it, only what lies on its pages is
    // recorded.
    if (!book) {
        AddControls(&frame, shot.controls);
        return shot;
    }
    const int selected = book->GetSelection();
    for (size_t page = 0; page < book->GetPageCount(); ++page) {
        book->SetSelection(page);
        // Lets the events that follow the page change run before sizes are read.
        RunEventLoopFor(std::chrono::milliseconds(50));
        AddControls(book->GetPage(page), shot.controls);
    }
    // The page that was open is shown again, so that taking a shot leaves the window as it was.
    book->SetSelection(selected);
    RunEventLoopFor(std::chrono::milliseconds(50));
    return shot;
}

std::vector<wxString> OverlappingControls(wxFrame& frame)
{
    std::vector<wxString> overlaps;
    AddOverlaps(&frame, overlaps);
    return overlaps;
}

// One record a line, fields apart by tabs: texts of the window hold neither.
bool WriteWindowShot(const WindowShot& shot, const wxString& path)
{
    wxString text = "T\t" + shot.title + "\n";
    for (const wxString& menu : shot.menus)
        text += "M\t" + menu + "\n";
    for (const wxString& tip : shot.toolTips)
        text += "P\t" + tip + "\n";
    // A label of 120 by 17 with a best size of 118 by 17 ends in 120, 17, 118, 17, 1. With tag,
    // name and label that makes the eight fields the reader insists on.
    for (const ControlShot& c : shot.controls)
        text += wxString::Format("C\t%s\t%s\t%d\t%d\t%d\t%d\t%d\n", c.name, c.label, c.width,
                                 c.height, c.bestWidth, c.bestHeight, c.fixedToText ? 1 : 0);
    wxFFile file(path, "w");
    // Close is part of the result because buffered text may reach the disk only then.
    return file.IsOpened() && file.Write(text, wxConvUTF8) && file.Close();
}

bool ReadWindowShot(const wxString& path, WindowShot& shot)
{
    wxFFile file(path, "r");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
        return false;
    // Cleared only once the file has been read, so a failed read leaves the caller's shot
    // untouched.
    shot = WindowShot();
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        // The 0 switches off wxSplit's escape character; with the default, a backslash at the end
        // of a label would swallow the tab after it.
        const wxArrayString fields = wxSplit(lines.GetNextToken(), '\t', 0);
        if (fields.empty())
            continue;
        if (fields[0] == "T")
            shot.title = fields.size() > 1 ? fields[1] : wxString();
        else if (fields[0] == "M")
            shot.menus.push_back(fields.size() > 1 ? fields[1] : wxString());
        else if (fields[0] == "P")
            shot.toolTips.push_back(fields.size() > 1 ? fields[1] : wxString());
        else if (fields[0] == "C" && fields.size() == 8) {
            ControlShot c;
            c.name = fields[1];
            c.label = fields[2];
            c.width = wxAtoi(fields[3]);
            c.height = wxAtoi(fields[4]);
            c.bestWidth = wxAtoi(fields[5]);
            c.bestHeight = wxAtoi(fields[6]);
            c.fixedToText = fields[7] == "1";
            shot.controls.push_back(c);
        }
    }
    return true;
}

void SaveWindowPicture(wxWindow& window, const wxString& name)
{
    const char* folder = std::getenv("VELK_GUI_PICTURES");
    if (!folder)
        return;
    // Nothing keeps what the screen showed: the window paints itself afresh.
    window.Raise();
    window.Refresh();
    window.Update();
    RunEventLoopFor(std::chrono::milliseconds(300));
    // Screen coordinates, because the picture is cut out of the root window: 800 by 600 at 10,20
    // becomes 800x600+10+20. Anything lying over the window is in the picture too. A failing
    // command is only reported and does not fail the test.
    const wxRect rect = window.GetScreenRect();
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d '%s/%s.png'", rect.GetWidth(),
                         rect.GetHeight(), rect.GetX(), rect.GetY(), folder, name);
    if (std::system(command.utf8_str().data()) != 0)
        std::fprintf(stderr, "could not save the picture %s\n", name.utf8_str().data());
}
