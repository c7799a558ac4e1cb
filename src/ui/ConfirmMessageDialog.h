#pragma once

#include "ConfirmMessageDialogBase.h"
#include "DialogSeams.h"

#include <cstdint>

// The one small dialog for every yes/no question and one-line input: a
// prompt, optionally an input field and a browse button, "Ok" and "Cancel".
// The caller builds it for one question, shows it modally once and reads
// GetInput afterwards.
class ConfirmMessageDialog : public ConfirmMessageDialogBase {
public:
    // Which input controls are shown.
    enum InputMode : int32_t {
        InputAndBrowse = 0,
        InputOnly = 1,
        Confirmation = 2,
        PlainConfirmation = 3,
    };

    // `chooseFile` answers the browse button; empty means the real file dialog.
    ConfirmMessageDialog(wxWindow* parent, const wxString& title, const wxString& prompt,
                         int32_t inputMode, FileChooserFunction chooseFile = {});

    // The text last taken from the input field, by Enter or by "Ok".
    const wxString& GetInput() const { return m_input; }
    int32_t GetInputMode() const { return m_inputMode; }
    const wxString& GetTitleText() const { return m_titleText; }

    // Whether the mode shows the input field and the browse button; modes
    // other than 1, 2 and 3 show both.
    static bool ShowsInput(int32_t inputMode);
    static bool ShowsBrowse(int32_t inputMode);

protected:
    void OnInputEnter(wxCommandEvent& event) override;
    void OnBrowse(wxCommandEvent& event) override;
    void OnOk(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    // Ends the modal loop with `code`; a dialog shown without one (through a
    // test's modal function) keeps the code and hides.
    void Finish(int code);

    wxString m_input;
    int32_t m_inputMode;
    wxString m_titleText;
    FileChooserFunction m_chooseFile;
};
