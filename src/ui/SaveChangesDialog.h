#pragma once

#include "SaveChangesDialogBase.h"

// Asked before the job's unsaved changes would be left behind (exit, another
// configuration, New Config, import): "Save changes to NAME?". Ends with
// wxID_SAVE, wxID_NO (Don't Save) or wxID_CANCEL; closing it is Cancel.
class SaveChangesDialog : public SaveChangesDialogBase {
public:
    SaveChangesDialog(wxWindow* parent, const wxString& configName);

protected:
    void OnSave(wxCommandEvent& event) override;
    void OnDontSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    void Finish(int code);
};
