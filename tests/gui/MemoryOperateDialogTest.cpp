// The memory operate dialog through its real controls: what Read and Write
// hand to the engine, the byte a read puts back, and the link dying with the
// dialog.

#include "DialogDriver.h"
#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "LanguageDriver.h"
#include "MemoryOperateDialog.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/persist.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// Decodes the literal as UTF-8 whatever the process's locale is. A plain conversion from const
// char* goes through the current locale and could garble the Chinese labels that the language test
// compares with.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Sends the menu event straight to the frame's handler, so the call returns only when the handler
// does. The item is found by place, first entry of the second menu, so moving either one makes
// these tests open something else. A ModalScript must already be in place, because the dialog is
// driven from inside this call.
void OpenFromTheViewMenu()
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuItem* item = frame->GetMenuBar()->GetMenu(1)->FindItemByPosition(0);
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

// One start as the engine would receive it. The texts are copied at the moment of the click, since
// the script overwrites both fields before the results are compared.
struct Started {
    const char* button;
    wxString address;
    wxString value;
};

TEST(MemoryOperateDialog, ReadAndWriteHandTheTypedTextsToTheEngineAndReadsFillTheDataField)
{
    MainFrame* frame = MainFrame::Instance();
    std::vector<Started> started;
    // Declared outside the script so that it outlives the dialog; the last check needs a link that
    // is still held after the modal call has returned.
    SingleAddressDialogLink lastLink;
    // Makes one callback per button. The button name is captured by value because it is a
    // parameter of this outer lambda and is gone once the inner one is returned; the record and
    // the link are locals of the test and go by reference.
    auto recorder = [&](const char* button) {
        return [&, button](const SingleAddressDialogLink& link) {
            lastLink = link;
            auto dialog = link.lock();
            // A failed ASSERT leaves only this callback. Nothing is recorded then, and the count
            // of starts after the dialog shows it.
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
            // "G5" is a number in neither base 16 nor base 10, yet the click is expected to start
            // a write with it unchanged. A filter in the dialog would break this; refusing the
            // value is left to the operation, as the test on the virtual box shows.
            TypeInto(dialog, "m_textCtrlData", "G5");
            ClickButton(dialog, "m_buttonWrite");
            TypeInto(dialog, "m_textCtrlData", "");
            ClickButton(dialog, "m_buttonRead");
            // Enter in the data field starts nothing.
            TypeInto(dialog, "m_textCtrlData", "25");
            PressEnter(dialog, "m_comboBoxAddress");
            // A read's completion fills the data field through the link.
            ASSERT_FALSE(lastLink.expired());
            // Replaces the "25" typed before, which proves that the link leads to this very
            // dialog. The locked pointer is a temporary and ends with the statement; a named copy
            // would keep the link alive and the expiry check after Close would fail.
            lastLink.lock()->SetValueText("0A");
            EXPECT_EQ(FindIn<wxTextCtrl>(dialog, "m_textCtrlData")->GetValue(), "0A");
            dialog.Close();
            EXPECT_TRUE(lastLink.expired()) << "closing drops the link at once";
        });
        OpenFromTheViewMenu();
    }
    // The recorders refer to locals of this test while the frame outlives it, so they must be
    // taken off before the test returns. A failed ASSERT in the script leaves only the script, so
    // this line is still reached.
    frame->SetSingleAddressStarts(nullptr, nullptr);
    EXPECT_EQ(shown, 1);
    // Two writes and one read make three starts; a fourth would mean that Enter had started
    // something. The count is asserted first because the lines below index the vector.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_STREQ(started[0].button, "write");
    EXPECT_EQ(started[0].address, "0x08000010");
    EXPECT_EQ(started[0].value, "1F");
    EXPECT_EQ(started[1].address, "08000010");
    EXPECT_EQ(started[1].value, "G5");
    EXPECT_STREQ(started[2].button, "read");
    EXPECT_TRUE(lastLink.expired());
}

TEST(MemoryOperateDialog, LanguageAppliesToTheDialog)
{
    // English comes last so that the shared window is left in it; other tests expect English texts
    // such as "Memory Unit". The language is chosen before the dialog is opened, so each round
    // checks a dialog created under that language.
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
                // The prefix is no translated text and stays the same in both rounds.
                EXPECT_EQ(FindIn<wxStaticText>(dialog, "m_staticTextAddressPrefix")->GetLabel(),
                          "0x");
            });
            OpenFromTheViewMenu();
        }
        EXPECT_EQ(shown, 1);
    }
}

// A completion that arrives after the dialog is gone finds no dialog.
TEST(MemoryOperateDialog, LinkOutlivedByTheEngineFindsNothingAfterTheDialogIsDestroyed)
{
    // The dialog is never shown here, so no ModalScript is needed and the click works on its
    // controls directly.
    auto* dialog = new MemoryOperateDialog(MainFrame::Instance());
    SingleAddressDialogLink held;
    dialog->SetReadStart([&](const SingleAddressDialogLink& link) { held = link; });
    ClickButton(*dialog, "m_buttonRead");
    ASSERT_FALSE(held.expired());
    dialog->Destroy();
    // Destroy on a top-level window only queues it for deletion; the event loop has to run before
    // the object is really gone.
    RunEventLoopFor(20ms);
    EXPECT_TRUE(held.expired());
}

} // namespace

// ---- Against the virtual box --------------------------------------------------------

namespace {

// Without the control the text is empty, so a waiting test runs into its time limit and fails
// instead of crashing on a null pointer.
wxString LogText()
{
    auto* log = dynamic_cast<wxStyledTextCtrl*>(
        wxWindow::FindWindowByName("stcwindow", MainFrame::Instance()));
    return log ? log->GetText() : wxString();
}

// Looks only at text from index `from` on, so the same message logged by an earlier step does not
// count. Callers take the log's length before they click; taken afterwards it could already lie
// behind the line they wait for. The event loop keeps running meanwhile, for at most 20 seconds.
bool WaitForLog(const wxString& text, size_t from)
{
    return RunEventLoopUntil([&] { return LogText().find(text, from) != wxString::npos; }, 20s);
}

// Reads the virtual chip itself, past dialog and engine, so a write is judged by what reached the
// flash. An empty answer throws at at(0) rather than being read out of bounds.
uint8_t ChipByte(uint32_t address)
{
    return GuiTestEnvironment::s_bench.box->Chip().Read(ChipArea::Flash, address, 1).at(0);
}

TEST(MemoryOperateDialogOnTheBox, WritesAndReadsOneByteOfFlash)
{
    // One write: what is typed, the log line that marks its end and the byte expected then. The
    // byte is an int because -1, for an unchanged byte, must stay distinct from 0 to 255.
    struct Case {
        const char* what;
        const char* address;
        const char* data;
        const char* logged;
        int written; // the byte at 0x08000010 afterwards; -1: unchanged
    };
    // Read as decimal, "25" would store 0x19, so 0x25 proves that base 16 is tried first. "1A7" is
    // 0x1A7, or 423, which does not fit a byte; 0xA7 is what remains of it.
    const Case cases[] = {
        {"1F writes 1F", "08000010", "1F", "Successful to Write.", 0x1F},
        {"25 is hexadecimal first", "0x08000010", "25", "Successful to Write.", 0x25},
        {"a value above FF writes its low byte", "08000010", "1A7", "Successful to Write.", 0xA7},
        {"G5 is neither hexadecimal nor decimal", "08000010", "G5",
         "Failed to Write: invalid value \"G5\".", -1},
    };
    int shown = 0;
    {
        ModalScript script([&](wxDialog& dialog) {
            ++shown;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                // Flash bits only go from 1 to 0: each case starts from an erased byte.
                GuiTestEnvironment::s_bench.box->ModifyChip(
                    [](VirtualChip& chip) { chip.Load(ChipArea::Flash, 0x08000010, {0xFF}); });
                // Holds 0xFF after the erase above, so the refused "G5" must leave 0xFF behind.
                const uint8_t before = ChipByte(0x08000010);
                const size_t from = LogText().size();
                TypeInto(dialog, "m_comboBoxAddress", c.address);
                TypeInto(dialog, "m_textCtrlData", c.data);
                ClickButton(dialog, "m_buttonWrite");
                // The write goes on after the click returns, so the chip may be read only once the
                // log line has appeared.
                ASSERT_TRUE(WaitForLog(c.logged, from)) << LogText().Mid(from);
                EXPECT_EQ(ChipByte(0x08000010), c.written < 0 ? before : c.written);
                EXPECT_EQ(FindIn<wxTextCtrl>(dialog, "m_textCtrlData")->GetValue(), c.data)
                    << "the fields keep what was typed";
            }
            // A byte of ten reads as 0A, with or without "0x" before the address.
            GuiTestEnvironment::s_bench.box->ModifyChip(
                [](VirtualChip& chip) { chip.Load(ChipArea::Flash, 0x08000020, {10}); });
            for (const char* address : {"08000020", "0x08000020"}) {
                SCOPED_TRACE(address);
                TypeInto(dialog, "m_comboBoxAddress", address);
                // Emptied for each round; otherwise the "0A" left by the first address would
                // satisfy the second round's wait before its read had done anything.
                TypeInto(dialog, "m_textCtrlData", "");
                const size_t from = LogText().size();
                ClickButton(dialog, "m_buttonRead");
                ASSERT_TRUE(WaitForLog("Successful to Read.", from)) << LogText().Mid(from);
                // The log line and the field are waited for separately, so the test does not
                // depend on which of them comes first.
                EXPECT_TRUE(RunEventLoopUntil([&] {
                    return FindIn<wxTextCtrl>(dialog, "m_textCtrlData")->GetValue() == "0A";
                }));
            }
        });
        OpenFromTheViewMenu();
    }
    EXPECT_EQ(shown, 1);
}

// The read's answer comes after the dialog is gone: it is logged, and
// nothing writes into the destroyed dialog.
TEST(MemoryOperateDialogOnTheBox, ClosingWhileAReadRunsLeavesTheReadsLogLine)
{
    GuiTestEnvironment::s_bench.box->ModifyChip(
        [](VirtualChip& chip) { chip.Load(ChipArea::Flash, 0x08000030, {0x3C}); });
    const size_t from = LogText().size();
    {
        // Nothing runs the event loop between the click and Close, so the read has to finish
        // without its dialog.
        ModalScript script([&](wxDialog& dialog) {
            TypeInto(dialog, "m_comboBoxAddress", "08000030");
            ClickButton(dialog, "m_buttonRead");
            dialog.Close();
        });
        OpenFromTheViewMenu();
    }
    EXPECT_TRUE(WaitForLog("Successful to Read.", from)) << LogText().Mid(from);
    // Gives late events time to arrive while this test still runs, so that a use of the destroyed
    // dialog would fail here and not in some later test.
    RunEventLoopFor(50ms);
}

} // namespace
