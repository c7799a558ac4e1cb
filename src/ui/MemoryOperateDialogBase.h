#pragma once

// Layout only: the memory operate dialog's address and data fields and its
// Read and Write buttons, with every handler connected to a virtual method
// that skips the event. Behaviour lives in MemoryOperateDialog.

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class MemoryOperateDialogBase : public wxDialog {
public:
    MemoryOperateDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                            const wxString& title = _("Memory Operate"),
                            const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize,
                            long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    ~MemoryOperateDialogBase() override;

protected:
    wxStaticText* m_staticTextAddress;
    wxStaticText* m_staticTextAddressPrefix;
    wxComboBox* m_comboBoxAddress;
    wxStaticText* m_staticTextData;
    wxStaticText* m_staticTextDataPrefix;
    wxTextCtrl* m_textCtrlData;
    wxButton* m_buttonRead;
    wxButton* m_buttonWrite;

    virtual void OnAddressSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddressEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDataText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnReadClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWriteClicked(wxCommandEvent& event) { event.Skip(); }

private:
    void ConnectHandlers(bool connect);
};
