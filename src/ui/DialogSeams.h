#pragma once

// How the window shows modal dialogs and file choosers. Both go through
// replaceable functions so that tests drive the real dialog's controls instead
// of a modal loop waiting for a click.

#include <wx/string.h>

#include <functional>

class wxDialog;
class wxWindow;

// Shows a dialog modally and returns what ShowModal would (wxID_OK, wxID_CANCEL).
using ModalFunction = std::function<int(wxDialog& dialog)>;

// One question for a file chooser, with wxFileDialog's arguments.
struct FileChoice {
    wxWindow* parent = nullptr;
    wxString title;
    wxString folder;
    wxString file;
    wxString wildcard;
    long style = 0;
    // When set: the filter shown first, by its index in the wildcard, and on
    // return the one the user left chosen (a save names its format by it).
    int* chosenFilter = nullptr;
};

// Asks for a file and returns its full path, or the empty text when the user
// cancelled.
using FileChooserFunction = std::function<wxString(const FileChoice& choice)>;

// The real ones: the dialog's own modal loop and wxFileDialog.
int ShowDialogModally(wxDialog& dialog);
wxString ChooseFileWithDialog(const FileChoice& choice);
