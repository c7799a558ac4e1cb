// The confirm dialog: its input modes, the texts it hands back, and the browse
// button through the window's file chooser seam.

#include "ConfirmMessageDialog.h"
#include "DialogDriver.h"
#include "rows/ImageFormats.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/persist.h>
#include <wx/stattext.h>

namespace {

// Runs the confirm dialog modally through the main window while a script plays the user, then
// checks the return code and the text handed back. The input mode decides which controls show.
// Text typed into the field becomes the dialog's input on Enter or OK, not while typing and not on
// Cancel. The browse button asks the chooser given to the constructor, so a test sets its own
// chooser before it builds the dialog. A script must exist before ShowModalDialog, which returns
// only when the dialog has ended.
class ConfirmMessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_savedChooser = m_frame->GetFileChooserFunction();
    }
    void TearDown() override
    {
        // The tests' choosers may refer to locals of a finished test, so none may stay in the
        // window.
        if (MainFrame* frame = MainFrame::Instance())
            frame->SetFileChooserFunction(m_savedChooser);
    }

    MainFrame* m_frame = nullptr;
    FileChooserFunction m_savedChooser;
};

TEST_F(ConfirmMessageDialogTest, InputModeDecidesWhichControlsAreShown)
{
    struct Case {
        int32_t mode;
        bool input;
        bool browse;
    };
    // Mode 0 shows field and browse button, 1 the field alone, 2 and 3 neither. Values outside
    // that range, here 7 and -1, behave as 0.
    const Case cases[] = {
        {0, true, true},   {1, true, false}, {2, false, false},
        {3, false, false}, {7, true, true},  {-1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ConfirmMessageDialog dialog(m_frame, "Encrypt", "Input chip encrypt:", c.mode);
        // The controls are checked from inside the script, while the dialog is on screen.
        ModalScript script([&](wxDialog& shown) {
            EXPECT_TRUE(FindIn<wxStaticText>(shown, "m_staticTextMessage")->IsShown());
            EXPECT_EQ(FindIn<wxWindow>(shown, "m_textCtrlInput")->IsShown(), c.input);
            EXPECT_EQ(FindIn<wxWindow>(shown, "m_buttonBrowse")->IsShown(), c.browse);
            EXPECT_TRUE(FindIn<wxWindow>(shown, "m_buttonOK")->IsShown());
            EXPECT_TRUE(FindIn<wxWindow>(shown, "m_buttonCancel")->IsShown());
            ClickButton(shown, "m_buttonOK");
        });
        EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
        EXPECT_EQ(script.shown, 1);
        // Ending the modal run does not destroy the dialog, which lives on the stack, so its texts
        // can still be read.
        EXPECT_EQ(dialog.GetTitle(), "Encrypt");
        EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextMessage")->GetLabel(),
                  "Input chip encrypt:");
        // The mode is kept as given: 7 shows the controls of mode 0 but is still reported as 7.
        EXPECT_EQ(dialog.GetInputMode(), c.mode);
    }
}

TEST_F(ConfirmMessageDialogTest, ControlsAndDialogCarryTheirNamesAndEnglishTexts)
{
    // Not shown at all: names, labels and size must be right once the constructor is done.
    ConfirmMessageDialog dialog(m_frame, "New Config", "Config Name:", 1);
    EXPECT_EQ(dialog.GetName(), "ConfirmMessageDialogBase");
    EXPECT_EQ(FindIn<wxButton>(dialog, "m_buttonOK")->GetLabel(), "Ok");
    EXPECT_EQ(FindIn<wxButton>(dialog, "m_buttonCancel")->GetLabel(), "Cancel");
    EXPECT_EQ(FindIn<wxButton>(dialog, "m_buttonBrowse")->GetLabel(), "...");
    EXPECT_EQ(FindIn<wxTextCtrl>(dialog, "m_textCtrlInput")->GetValue(), "");
    // Find returns null for a window that was not registered, so this proves that the dialog takes
    // part in wxWidgets' saving of window state.
    EXPECT_NE(wxPersistenceManager::Get().Find(&dialog), nullptr);
    wxSize client = dialog.GetClientSize();
    EXPECT_GE(client.x, 300);
    EXPECT_GE(client.y, 120);
}

TEST_F(ConfirmMessageDialogTest, PlainConfirmationHandsBackNoText)
{
    // Mode 2 has no visible field, so OK can only confirm and the input stays empty.
    ConfirmMessageDialog dialog(m_frame, "Encrypt", "Input chip encrypt:", 2);
    ModalScript script([](wxDialog& shown) { ClickButton(shown, "m_buttonOK"); });
    EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
    EXPECT_EQ(dialog.GetInput(), "");
}

TEST_F(ConfirmMessageDialogTest, EnterTakesTheTextAndKeepsTheDialogOpen)
{
    ConfirmMessageDialog dialog(m_frame, "New Config", "Config Name:", 1);
    ModalScript script([](wxDialog& shown) {
        TypeInto(shown, "m_textCtrlInput", "first job");
        PressEnter(shown, "m_textCtrlInput");
        // Still shown and with return code 0: Enter has not ended the modal run, only OK does so
        // below.
        EXPECT_TRUE(shown.IsShown());
        EXPECT_EQ(shown.GetReturnCode(), 0);
        // The cast holds because the script is handed the very dialog built above. The text is
        // already there before OK is pressed.
        EXPECT_EQ(static_cast<ConfirmMessageDialog&>(shown).GetInput(), "first job");
        ClickButton(shown, "m_buttonOK");
    });
    EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
    EXPECT_EQ(dialog.GetInput(), "first job");
}

TEST_F(ConfirmMessageDialogTest, OkTakesAnyTextTheEmptyTextToo)
{
    // The second text lies outside ASCII and is built with FromUTF8, so it does not depend on the
    // locale's encoding.
    for (const wxString& text : {wxString(""), wxString::FromUTF8("Jöb – 名前")}) {
        SCOPED_TRACE(text.utf8_string());
        ConfirmMessageDialog dialog(m_frame, "New Config", "Config Name:", 1);
        ModalScript script([&](wxDialog& shown) {
            TypeInto(shown, "m_textCtrlInput", text);
            ClickButton(shown, "m_buttonOK");
        });
        EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
        EXPECT_EQ(dialog.GetInput(), text);
    }
}

TEST_F(ConfirmMessageDialogTest, CancelKeepsTheTextOfTheLastEnter)
{
    struct Case {
        const char* what;
        bool enterFirst;
        const char* expected;
    };
    // Without Enter nothing was taken over, so the result is empty. With Enter after "abc", that
    // text stays the input although the field is changed to "abcdef" before Cancel.
    const Case cases[] = {{"typed, then Cancel", false, ""},
                          {"typed, Enter, typed more, then Cancel", true, "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfirmMessageDialog dialog(m_frame, "New Config", "Config Name:", 1);
        ModalScript script([&](wxDialog& shown) {
            TypeInto(shown, "m_textCtrlInput", "abc");
            if (c.enterFirst)
                PressEnter(shown, "m_textCtrlInput");
            TypeInto(shown, "m_textCtrlInput", "abcdef");
            ClickButton(shown, "m_buttonCancel");
        });
        EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_CANCEL);
        EXPECT_EQ(dialog.GetInput(), c.expected);
    }
}

TEST_F(ConfirmMessageDialogTest, BrowsePutsTheChosenPathIntoTheFieldAndOkReturnsIt)
{
    // A space and a letter outside ASCII: the path has to come back unchanged.
    const wxString path = wxString::FromUTF8("/tmp/prøgrams/eeprom data.bin");
    std::vector<FileChoice> asked;
    // Set before the dialog is built, because the constructor below receives the chooser as it is
    // at that moment.
    m_frame->SetFileChooserFunction([&](const FileChoice& choice) {
        asked.push_back(choice);
        return path;
    });
    ConfirmMessageDialog dialog(m_frame, "Select binary file", "Binary file:", 0,
                                m_frame->GetFileChooserFunction());
    ModalScript script([](wxDialog& shown) {
        ClickButton(shown, "m_buttonBrowse");
        ClickButton(shown, "m_buttonOK");
    });
    EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
    EXPECT_EQ(dialog.GetInput(), path);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog is the parent, not the main window, since it is the modal window the chooser
    // opens over.
    EXPECT_EQ(asked[0].parent, &dialog);
    EXPECT_EQ(asked[0].title, "Select Config File");
    EXPECT_EQ(asked[0].wildcard, ImageChooserFilter());
    // Neither a folder nor a file name is suggested, and the style asks for a file that exists.
    EXPECT_EQ(asked[0].folder, "");
    EXPECT_EQ(asked[0].file, "");
    EXPECT_EQ(asked[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

TEST_F(ConfirmMessageDialogTest, CancelledChooserLeavesTheFieldAsItWas)
{
    // An empty path is how a cancelled chooser answers.
    m_frame->SetFileChooserFunction([](const FileChoice&) { return wxString(); });
    ConfirmMessageDialog dialog(m_frame, "Select binary file", "Binary file:", 0,
                                m_frame->GetFileChooserFunction());
    ModalScript script([](wxDialog& shown) {
        // Typed first, so that a dialog copying the empty answer into the field would lose this
        // text and fail the check.
        TypeInto(shown, "m_textCtrlInput", "typed.bin");
        ClickButton(shown, "m_buttonBrowse");
        ClickButton(shown, "m_buttonOK");
    });
    EXPECT_EQ(m_frame->ShowModalDialog(dialog), wxID_OK);
    EXPECT_EQ(dialog.GetInput(), "typed.bin");
}

} // namespace
