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
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}
