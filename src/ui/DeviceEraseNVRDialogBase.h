#pragma once

// Layout only: the sector erase dialog's property grid and buttons, with every
// handler connected to a virtual method that skips the event. Behaviour lives
// in DeviceEraseNVRDialog.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/propgrid/manager.h>
#include <wx/sizer.h>

class DeviceEraseNVRDialogBase : public wxDialog {
public:
    DeviceEraseNVRDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                             const wxString& title = _("Select Sector"),
                             const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize,
                             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX |
                                          wxRESIZE_BORDER);
    ~DeviceEraseNVRDialogBase() override;

protected:
    wxPropertyGridManager* m_propertyGridSectors;
    wxPGProperty* m_propertySectorHeading;
    wxButton* m_buttonOK;
    wxButton* m_buttonCancel;

    virtual void OnSectorChanged(wxPropertyGridEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

private:
    void ConnectHandlers(bool connect);
};
