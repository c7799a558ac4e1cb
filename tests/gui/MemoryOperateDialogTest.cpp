// The memory operate dialog through its real controls: what Read and Write
// hand to the engine, the byte a read puts back, and the link dying with the
// dialog.

#include "DialogDriver.h"
#include "EventLoop.h"
#include "MemoryOperateDialog.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/persist.h>
#include <wx/stattext.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

void ChooseLanguage(int position)
{
    MainFrame* frame = MainFrame::Instance();
    wxMenu* languages =
        frame->GetMenuBar()->GetMenu(1)->GetMenuItems().GetLast()->GetData()->GetSubMenu();
    wxMenuItem* item = languages->FindItemByPosition(position);
    item->Check(true);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void OpenFromTheViewMenu()
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(1)->FindItemByPosition(0);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

struct Started {
    const char* button;
    wxString address;
    wxString value;
};

TEST(MemoryOperateDialog, ReadAndWriteHandTheTypedTextsToTheEngineAndReadsFillTheDataField)
{
    MainFrame* frame = MainFrame::Instance();
    std::vector<Started> started;
    SingleAddressDialogLink lastLink;
    auto recorder = [&](const char* button) {
        return [&, button](const SingleAddressDialogLink& link) {
            lastLink = link;
            auto dialog = link.lock();
            ASSERT_TRUE(dialog);
            started.push_back({button, dialog->GetAddressText(), dialog->GetValueText()});
        };
    };
    frame->SetSingleAddressStarts(recorder("read"), recorder("write"));
    int shown = 0;
    {
        ModalScript script([&](wxDialog& dialog) {
            ++shown;
            EXPECT_EQ(dialog.GetName(), "MemoryOperateDialogBase");
            EXPECT_EQ(dialog.GetTitle(), "Memory Unit") << "the language file's text 400";
            EXPECT_NE(wxPersistenceManager::Get().Find(&dialog), nullptr);
            EXPECT_GE(dialog.GetClientSize().GetWidth(), 270);
            EXPECT_GE(dialog.GetClientSize().GetHeight(), 170);
            // With or without "0x", texts go to the engine as typed: the
            // operation reads them.
            TypeInto(dialog, "m_comboBoxAddress", "0x08000010");
            TypeInto(dialog, "m_textCtrlData", "1F");
            ClickButton(dialog, "m_buttonWrite");
            TypeInto(dialog, "m_comboBoxAddress", "08000010");
            TypeInto(dialog, "m_textCtrlData", "G5");
            ClickButton(dialog, "m_buttonWrite");
            TypeInto(dialog, "m_textCtrlData", "");
            ClickButton(dialog, "m_buttonRead");
            // Enter in the data field starts nothing.
            TypeInto(dialog, "m_textCtrlData", "25");
            PressEnter(dialog, "m_comboBoxAddress");
            // A read's completion fills the data field through the link.
            ASSERT_FALSE(lastLink.expired());
            lastLink.lock()->SetValueText("0A");
            EXPECT_EQ(FindIn<wxTextCtrl>(dialog, "m_textCtrlData")->GetValue(), "0A");
            dialog.Close();
            EXPECT_TRUE(lastLink.expired()) << "closing drops the link at once";
        });
        OpenFromTheViewMenu();
    }
    frame->SetSingleAddressStarts(nullptr, nullptr);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_STREQ(started[0].button, "write");
    EXPECT_EQ(started[0].address, "0x08000010");
    EXPECT_EQ(started[0].value, "1F");
    EXPECT_EQ(started[1].address, "08000010");
    EXPECT_EQ(started[1].value, "G5");
    EXPECT_STREQ(started[2].button, "read");
    EXPECT_TRUE(lastLink.expired());
}

TEST(MemoryOperateDialog, ButtonsStartNothingUntilWiredAndTheLanguageAppliesToTheDialog)
{
    for (bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        ChooseLanguage(chinese ? 0 : 1);
        int shown = 0;
        {
            ModalScript script([&](wxDialog& dialog) {
                ++shown;
                EXPECT_EQ(dialog.GetTitle(), chinese ? U("存储单元") : "Memory Unit");
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextAddress")->GetLabel(),
                          chinese ? U("地址:") : "Address:");
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextData")->GetLabel(),
                          chinese ? U("数据:") : "Data:");
                EXPECT_EQ(FindIn<wxButton>(dialog, "m_buttonRead")->GetLabel(),
                          chinese ? U("读取") : "Read");
                EXPECT_EQ(FindIn<wxButton>(dialog, "m_buttonWrite")->GetLabel(),
                          chinese ? U("写入") : "Write");
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextAddressPrefix")->GetLabel(),
                          "0x");
                TypeInto(dialog, "m_comboBoxAddress", "10");
                ClickButton(dialog, "m_buttonRead");
                ClickButton(dialog, "m_buttonWrite");
                EXPECT_EQ(FindIn<wxTextCtrl>(dialog, "m_textCtrlData")->GetValue(), "");
            });
            OpenFromTheViewMenu();
        }
        EXPECT_EQ(shown, 1);
    }
}

// A completion that arrives after the dialog is gone finds no dialog.
TEST(MemoryOperateDialog, LinkOutlivedByTheEngineFindsNothingAfterTheDialogIsDestroyed)
{
    auto* dialog = new MemoryOperateDialog(MainFrame::Instance());
    SingleAddressDialogLink held;
    dialog->SetReadStart([&](const SingleAddressDialogLink& link) { held = link; });
    ClickButton(*dialog, "m_buttonRead");
    ASSERT_FALSE(held.expired());
    dialog->Destroy();
    RunEventLoopFor(20ms);
    EXPECT_TRUE(held.expired());
}

} // namespace
