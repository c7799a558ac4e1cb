/*
 * Runs a dialog's own modal loop and asks for files through wxFileDialog, the defaults MainFrame
 * falls back on.
 */
#include "DialogSeams.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>

int ShowDialogModally(wxDialog& dialog)
{
    return dialog.ShowModal();
}

wxString ChooseFileWithDialog(const FileChoice& choice)
{
    wxFileDialog dialog(choice.parent, choice.title, choice.folder, choice.file, choice.wildcard,
                        choice.style);
    if (choice.chosenFilter)
        dialog.SetFilterIndex(*choice.chosenFilter);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    // Reached on OK only, so cancelling leaves the caller's filter index as it was.
    if (choice.chosenFilter)
        *choice.chosenFilter = dialog.GetFilterIndex();
    return dialog.GetPath();
}
