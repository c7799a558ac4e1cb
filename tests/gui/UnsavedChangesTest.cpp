// Unsaved changes of the job: an edit made through the window is asked about
// ("Save changes to NAME?") before another configuration, the shown one
// again, New Config or import would leave it behind; Save writes it first,
// Don't Save drops it, Cancel stays. Closing the window is tested in fresh
// processes (tests/startup/UnsavedChangesExitTest.cpp).

#include "AppPaths.h"
#include "CommandDriver.h"
#include "DialogDriver.h"
#include "LanguageDriver.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "WindowSnapshot.h"
#include "jobs/ConfigFolder.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/stattext.h>

namespace {

using namespace std::chrono_literals;

const wxString kFirst = "qz8n16-demo.pcf";
const wxString kSecond = "unsaved-second.pcf";

// What the file holds now, read afresh.
bool BlankCheckInFile(const wxString& path)
{
    ProgramConfigFile file(path);
    EXPECT_TRUE(file.IsOk()) << path;
    return file.GetRecord().BlankCheck;
}

class UnsavedChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::Instance();
        ASSERT_NE(m_frame, nullptr);
        m_dir = GetConfigDir();
        // A second configuration beside the demo job, listed as New Config
        // lists it.
        if (!wxFileExists(m_dir + kSecond)) {
            ASSERT_TRUE(CopyFileSafely(m_dir + kFirst, m_dir + kSecond));
            FindControl<wxComboBox>("m_comboBoxUserConfig")->Append(kSecond);
        }
        // Start on the demo job as its file holds it, whatever earlier tests
        // left in the job.
        const size_t from = LogText().size();
        m_frame->Manager().StartLoadProgramConfig(m_dir + kFirst);
        ASSERT_TRUE(WaitForLog("Open \"" + m_dir + kFirst + "\" success.", from));
        ASSERT_FALSE(m_frame->Manager().JobChanged());
        // Files are written only through the engine here, so the job as
        // loaded and the file agree.
        m_blankCheckBefore = m_frame->Manager().Config().BlankCheck;
        ASSERT_EQ(BlankCheckInFile(m_dir + kFirst), m_blankCheckBefore);
    }

    // An edit on the Settings page: the Blank Check box.
    void EditTheJob()
    {
        ClickCheckBox(*m_frame, "m_checkBoxBlankCheck");
        ASSERT_NE(m_frame->Manager().Config().BlankCheck, m_blankCheckBefore);
        ASSERT_TRUE(m_frame->Manager().JobChanged());
    }

    // A script answering the question with `button`, checking its text.
    ModalScript Answer(const char* button)
    {
        return ModalScript([button](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Save Changes");
            auto* question = FindIn<wxStaticText>(dialog, "m_staticTextQuestion");
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->GetLabel(), "Save changes to " + kFirst + "?");
            ClickButton(dialog, button);
        });
    }

    MainFrame* m_frame = nullptr;
    wxString m_dir;
    bool m_blankCheckBefore = false;
};

TEST_F(UnsavedChangesTest, AnotherConfigurationWithoutChangesIsLoadedWithoutAQuestion)
{
    const size_t from = LogText().size();
    ChooseConfig(kSecond); // a question would fail the test (no script)
    ASSERT_TRUE(WaitForLog("Open \"" + m_dir + kSecond + "\" success.", from));
    EXPECT_EQ(m_frame->Manager().ConfigPath(), m_dir + kSecond);
}

TEST_F(UnsavedChangesTest, AnotherConfigurationWithChangesFollowsTheAnswer)
{
    struct Case {
        const char* button;
        bool written;  // the edit reached the first file
        bool switched; // the second configuration was loaded
    };
    const Case cases[] = {
        {"m_buttonSave", true, true},
        {"m_buttonDontSave", false, true},
        {"m_buttonCancel", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SetUp();
        EditTheJob();
        const size_t from = LogText().size();
        {
            ModalScript script = Answer(c.button);
            ChooseConfig(kSecond);
            EXPECT_EQ(script.shown, 1);
        }
        if (c.switched) {
            ASSERT_TRUE(WaitForLog("Open \"" + m_dir + kSecond + "\" success.", from));
            EXPECT_EQ(m_frame->Manager().ConfigPath(), m_dir + kSecond);
            EXPECT_FALSE(m_frame->Manager().JobChanged());
        } else {
            RunEventLoopFor(300ms);
            EXPECT_EQ(m_frame->Manager().ConfigPath(), m_dir + kFirst);
            EXPECT_TRUE(m_frame->Manager().JobChanged()) << "the edit is kept";
            EXPECT_EQ(FindControl<wxComboBox>("m_comboBoxUserConfig")->GetValue(), kFirst);
            EXPECT_EQ(LogText().find("Open \"", from), wxString::npos);
        }
        if (c.written) {
            // Written before the second configuration was loaded.
            const size_t saved = LogText().find("Save config: \"" + m_dir + kFirst + "\".", from);
            ASSERT_NE(saved, wxString::npos);
            EXPECT_LT(saved, LogText().find("Open \"" + m_dir + kSecond, from));
        }
        EXPECT_EQ(BlankCheckInFile(m_dir + kFirst),
                  c.written ? !m_blankCheckBefore : m_blankCheckBefore);
    }
}

TEST_F(UnsavedChangesTest, TheShownConfigurationChosenAgainIsReloadedAfterTheQuestion)
{
    // Without changes: loaded again, no question.
    size_t from = LogText().size();
    ChooseConfig(kFirst);
    ASSERT_TRUE(WaitForLog("Open \"" + m_dir + kFirst + "\" success.", from));

    // With changes, Don't Save: the job is the file's again.
    EditTheJob();
    from = LogText().size();
    {
        ModalScript script = Answer("m_buttonDontSave");
        ChooseConfig(kFirst);
        EXPECT_EQ(script.shown, 1);
    }
    ASSERT_TRUE(WaitForLog("Open \"" + m_dir + kFirst + "\" success.", from));
    EXPECT_FALSE(m_frame->Manager().JobChanged());
    EXPECT_EQ(m_frame->Manager().Config().BlankCheck, m_blankCheckBefore);
    EXPECT_EQ(FindIn<wxCheckBox>(*m_frame, "m_checkBoxBlankCheck")->GetValue(), m_blankCheckBefore);
    EXPECT_EQ(BlankCheckInFile(m_dir + kFirst), m_blankCheckBefore);
}

TEST_F(UnsavedChangesTest, TheQuestionSpeaksTheChosenLanguage)
{
    struct Case {
        const char* language;
        int position;                // in View → Language
        std::vector<wxString> texts; // title, question, Save, Don't Save, Cancel
    };
    const Case cases[] = {
        {"Chinese",
         0,
         {wxString::FromUTF8("保存更改"),
          wxString::FromUTF8("是否保存对“") + kFirst + wxString::FromUTF8("”的更改？"),
          wxString::FromUTF8("保存"), wxString::FromUTF8("不保存"), wxString::FromUTF8("取消")}},
        // Last, so the tests after this one find the window in English.
        {"English",
         1,
         {"Save Changes", "Save changes to " + kFirst + "?", "Save", "Don't Save", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ChooseLanguage(c.position);
        SetUp();
        EditTheJob();
        std::vector<wxString> shown;
        {
            ModalScript script([&](wxDialog& dialog) {
                shown.push_back(dialog.GetTitle());
                for (const char* name : {"m_staticTextQuestion", "m_buttonSave", "m_buttonDontSave",
                                         "m_buttonCancel"}) {
                    wxWindow* control = FindIn<wxWindow>(dialog, name);
                    ASSERT_NE(control, nullptr) << name;
                    shown.push_back(control->GetLabel());
                    // The text fits its control.
                    EXPECT_GE(control->GetSize().x, control->GetBestSize().x) << name;
                }
                SaveWindowPicture(dialog, wxString("save-changes-") + c.language);
                ClickButton(dialog, "m_buttonCancel");
            });
            ChooseConfig(kSecond);
            EXPECT_EQ(script.shown, 1);
        }
        EXPECT_EQ(shown, c.texts);
    }
}

TEST_F(UnsavedChangesTest, AnEditUndoneByHandIsNoChange)
{
    ClickCheckBox(*m_frame, "m_checkBoxBlankCheck");
    EXPECT_TRUE(m_frame->Manager().JobChanged());
    ClickCheckBox(*m_frame, "m_checkBoxBlankCheck");
    EXPECT_FALSE(m_frame->Manager().JobChanged());
}

TEST_F(UnsavedChangesTest, NewConfigAndImportAskFirst)
{
    // Cancel: neither the name dialog nor the file chooser opens.
    EditTheJob();
    {
        ModalScript script = Answer("m_buttonCancel");
        PressTool("new_file");
        EXPECT_EQ(script.shown, 1);
    }
    {
        ModalScript script = Answer("m_buttonCancel");
        ASSERT_NO_FATAL_FAILURE(ClickButton(*m_frame, "m_buttonSelectConfig"));
        EXPECT_EQ(script.shown, 1);
    }
    EXPECT_TRUE(m_frame->Manager().JobChanged());

    // Save: the job is written, then New Config asks for the name.
    std::vector<wxString> titles;
    const size_t from = LogText().size();
    {
        ModalScript script([&](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle());
            if (dialog.GetTitle() == "Save Changes") {
                ClickButton(dialog, "m_buttonSave");
            } else {
                TypeInto(dialog, "m_textCtrlInput", "after-save");
                ClickButton(dialog, "m_buttonOK");
            }
        });
        PressMenu(0, 0);
        ASSERT_TRUE(WaitForLog("Open \"" + m_dir + "after-save.pcf\" success.", from));
    }
    EXPECT_EQ(titles, (std::vector<wxString>{"Save Changes", "New Config"}));
    EXPECT_LT(LogText().find("Save config: \"" + m_dir + kFirst + "\".", from),
              LogText().find("Config \"after-save.pcf\" create success.", from));
    EXPECT_EQ(BlankCheckInFile(m_dir + kFirst), !m_blankCheckBefore);
}

} // namespace
