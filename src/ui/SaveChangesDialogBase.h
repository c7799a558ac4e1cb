#pragma once

// Layout only: the question before unsaved changes of the job are left
// behind, with its three buttons. Behaviour is in SaveChangesDialog.

#include <wx/dialog.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

class SaveChangesDialogBase : public wxDialog {
public:
    SaveChangesDialogBase(wxWindow* parent, const wxString& title);
    ~SaveChangesDialogBase() override;

protected:
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDontSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_bitmapQuestion = nullptr;
    wxStaticText* m_staticTextQuestion = nullptr;
    wxButton* m_buttonSave = nullptr;
    wxButton* m_buttonDontSave = nullptr;
    wxButton* m_buttonCancel = nullptr;
};
