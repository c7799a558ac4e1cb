/*
 * Runs a prompt dialog whose mode decides whether a text field and a browse button appear.
 * Browsing only fills the field; Enter and OK copy the field into m_input, and OK and Cancel both
 * close through Finish, which works for modal and modeless use.
 */
#include "ConfirmMessageDialog.h"

#include "rows/ImageFormats.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

// An empty chooser is replaced by ChooseFileWithDialog, so OnBrowse can call m_chooseFile
// unchecked.
ConfirmMessageDialog::ConfirmMessageDialog(wxWindow* parent, const wxString& title,
                                           const wxString& prompt, int32_t inputMode,
                                           FileChooserFunction chooseFile)
    : ConfirmMessageDialogBase(parent), m_inputMode(inputMode), m_titleText(title),
      m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooserFunction(ChooseFileWithDialog))
{
    SetTitle(title);
    m_staticTextMessage->SetLabel(prompt);
    m_textCtrlInput->Show(ShowsInput(inputMode));
    m_buttonBrowse->Show(ShowsBrowse(inputMode));
    Layout();
}

bool ConfirmMessageDialog::ShowsInput(int32_t inputMode)
{
    // Any mode other than the two confirmations shows the field, an unknown value included.
    return inputMode != Confirmation && inputMode != PlainConfirmation;
}

bool ConfirmMessageDialog::ShowsBrowse(int32_t inputMode)
{
    return ShowsInput(inputMode) && inputMode != InputOnly;
}

void ConfirmMessageDialog::OnInputEnter(wxCommandEvent& event)
{
    // Consumed here: Enter takes the text but neither closes the dialog nor
    // presses a button.
    wxUnusedVar(event);
    m_input = m_textCtrlInput->GetValue();
}

void ConfirmMessageDialog::OnBrowse(wxCommandEvent& event)
{
    wxUnusedVar(event);
    FileChoice choice;
    choice.parent = this;
    choice.title = _("Select Config File");
    choice.wildcard = ImageChooserFilter();
    choice.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString path = m_chooseFile(choice);
    // The input member takes the path with the next Enter or "Ok".
    if (!path.empty())
        m_textCtrlInput->ChangeValue(path);
}

void ConfirmMessageDialog::OnOk(wxCommandEvent& event)
{
    wxUnusedVar(event);
    m_input = m_textCtrlInput->GetValue();
    Finish(wxID_OK);
}

// Leaves m_input alone: text taken by an earlier Enter is still there, so the return code alone
// tells that the user cancelled.
void ConfirmMessageDialog::OnCancel(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_CANCEL);
}

void ConfirmMessageDialog::Finish(int code)
{
    SetReturnCode(code);
    // EndModal is valid only while a modal loop runs; otherwise the dialog is just hidden, with
    // its return code already set.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
