#pragma once

// Layout only: the confirm dialog's prompt, input row and buttons, named after
// their members, with every handler connected to a virtual method that skips
// the event. Behaviour lives in ConfirmMessageDialog.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class ConfirmMessageDialogBase : public wxDialog {
public:
    ConfirmMessageDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                             const wxString& title = _("Title"),
                             const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize,
                             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX |
                                          wxRESIZE_BORDER);
    ~ConfirmMessageDialogBase() override;

protected:
    wxStaticText* m_staticTextMessage;
    wxTextCtrl* m_textCtrlInput;
    wxButton* m_buttonBrowse;
    wxButton* m_buttonOK;
    wxButton* m_buttonCancel;

    virtual void OnInputEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBrowse(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

private:
    void ConnectHandlers(bool connect);
};
