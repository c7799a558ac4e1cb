#pragma once

// Layout only: creates the main window's controls and connects every handler
// to a virtual method that skips the event. Behaviour lives in MainFrame.

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

class MainFrameBase : public wxFrame {
public:
    MainFrameBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxString& title = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(1000, 700),
                  long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~MainFrameBase() override;

protected:
    wxSimplebook* m_simpleBookProg;
    wxGauge* m_gaugeProgress;
    wxStatusBar* m_statusBar;

    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
};
