/*
 * Puts the configuration's name into the question and turns the three buttons into return codes.
 * The base class binds the buttons to virtual handlers; the overrides here all end in Finish.
 */
#include "SaveChangesDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

SaveChangesDialog::SaveChangesDialog(wxWindow* parent, const wxString& configName)
    : SaveChangesDialogBase(parent, _("Save Changes"))
{
    m_staticTextQuestion->SetLabel("Save changes to " + configName + "?");
    // Enter saves, Escape and the close box cancel: nothing is lost by
    // either key.
    m_buttonSave->SetDefault();
    SetEscapeId(wxID_CANCEL);
    // The base class fitted the dialog around an empty label, so the size is worked out again now
    // that the question has its text.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void SaveChangesDialog::OnSave(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_SAVE);
}

void SaveChangesDialog::OnDontSave(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_NO);
}

void SaveChangesDialog::OnCancel(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_CANCEL);
}

void SaveChangesDialog::Finish(int code)
{
    SetReturnCode(code);
    // EndModal may be called only while ShowModal runs; otherwise the dialog is just hidden and
    // its code stays readable through GetReturnCode.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
