// The interface language on the running window: the texts applied at
// start-up, switching from the View menu (while connected too), and the
// appliers of the dialogs and the popup menu.

#include "ConfirmMessageDialog.h"
#include "DialogDriver.h"
#include "EventLoop.h"
#include "LanguageDriver.h"
#include "LanguageManager.h"
#include "MainFrame.h"
#include "ToolIds.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Decodes the literal as UTF-8 whatever the current locale is. Building a wxString straight from
// the bytes goes through the locale's encoding, which could garble the Chinese texts.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Index 0 is the first item of the Language submenu, index 1 the second. Both wrappers take no
// arguments so that the test tables can hold them as plain function pointers.
void ChooseChinese()
{
    ChooseLanguage(0);
}

void ChooseEnglish()
{
    ChooseLanguage(1);
}

// Flattens a menu depth first: the items of a submenu follow directly after the item that opens
// it, so "Language" is followed by "Chinese" and "English". A separator becomes "-". GetItemLabel
// keeps whatever follows a tab, so an accelerator still in a label shows up as a difference.
std::vector<wxString> ItemLabels(wxMenu* menu)
{
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
        if (wxMenu* sub = item->GetSubMenu()) {
            for (const wxString& label : ItemLabels(sub))
                labels.push_back(label);
        }
    }
    return labels;
}

// A control that is not found gives "(missing)", so the comparison fails with a readable text
// instead of the test dereferencing null.
wxString LabelOf(const char* name)
{
    auto* control = FindControl<wxControl>(name);
    return control ? control->GetLabel() : wxString("(missing)");
}

// Looks below the given parent only. That matters for names such as m_buttonRead, which the main
// window also uses. A window that is not a wxControl counts as missing too.
wxString LabelIn(wxWindow* parent, const char* name)
{
    auto* control = dynamic_cast<wxControl*>(wxWindow::FindWindowByName(name, parent));
    return control ? control->GetLabel() : wxString("(missing)");
}

// The tool is addressed by its name through ToolId, so the tables here do not depend on its
// position in the tool bar.
wxString ToolTipOf(const char* tool)
{
    return MainFrame::Instance()->GetToolBar()->GetToolShortHelp(ToolId(tool));
}

wxString StatusField(int field)
{
    return MainFrame::Instance()->GetStatusBar()->GetStatusText(field);
}

// Runs first among these: the window as the start-up left it (the test
// installation's settings choose English).
TEST(LanguageOnScreen, StartUpAppliesTheSettingsLanguageAndTitle)
{
    MainFrame* frame = MainFrame::Instance();
    ASSERT_NE(frame, nullptr);
    // Lets events still queued from start-up be handled before the title and the ticks are read.
    RunEventLoopFor(50ms);
    EXPECT_EQ(frame->GetTitle(), "Velk Programmer") << "the title the settings give";
    // Position 1 is English and position 0 Chinese, the same order ChooseLanguage takes. Checking
    // both shows that exactly one of the two radio items is ticked.
    EXPECT_TRUE(LanguageMenu()->FindItemByPosition(1)->IsChecked()) << "English ticked";
    EXPECT_FALSE(LanguageMenu()->FindItemByPosition(0)->IsChecked());
    EXPECT_EQ(frame->GetAppVersion(), "0.1.0");
    EXPECT_EQ(frame->GetFirmwareVersion(), "1.0.0.0");
}

// The texts expected of the whole window in one language. ExpectView compares each list as a whole
// and in order, so an entry added here needs its counterpart at the same position there, and in
// every other view.
struct LanguageView {
    const char* what;
    void (*choose)();
    // Titles of the top-level menus from left to right. The four item lists below belong to menus
    // 0 to 3 in the same order, flattened as ItemLabels does it.
    std::vector<wxString> menuTitles;
    std::vector<wxString> fileItems;
    std::vector<wxString> viewItems;
    std::vector<wxString> toolItems;
    std::vector<wxString> helpItems;
    // new_file, connect_plc, blank_check, go_start, goto_data, stop_operation
    std::vector<wxString> toolTips;
    // m_staticTextUserConfig, m_staticTextDevice, m_staticTextFlashAddress,
    // m_staticTextEepromSize, m_staticTextSettingsDevice, m_checkBoxBlankCheck,
    // m_staticTextEraseType, m_buttonRead
    std::vector<wxString> labels;
};

// A local static is built on the first call, while the tests run, and not during static
// initialisation. Callers get a reference to the same list each time.
const std::vector<LanguageView>& Views()
{
    // The order matters. Chinese comes first, so the first step is a real change from the English
    // start, and English comes last, so a loop over the views leaves the window in English. The
    // Tool lists end in the automatic mode and stop items, which the bare layout's Tool menu does
    // not have.
    static const std::vector<LanguageView> views = {
        {"Chinese",
         ChooseChinese,
         {U("文件"), U("视图"), U("工具"), U("帮助")},
         {U("新建配置"), U("保存配置"), U("配置另存为"), "-", U("退出")},
         {U("存储器指定地址操作"), U("存储器数据比较"), "-", U("清空输出"), "-", U("语言"),
          U("中文"), U("英文")},
         {U("连接"), U("清除目标芯片"), "-", U("使用外部电源"), "-", U("固件更新"), "-",
          U("加密芯片"), "-", U("自动模式"), "-", U("停止")},
         {U("用户手册"), U("检查更新"), U("关于")},
         {U("新建配置"), U("连接"), U("查空"), U("下载"), U("数据"), U("停止正在运行的操作 (Esc)")},
         {U("用户配置:"), U("器件:"), U("Flash 起始地址:"), U("EEPROM 容量:"), U("器件:"),
          U("查空"), U("擦除类型:"), U("读取")}},
        {"English",
         ChooseEnglish,
         {"File", "View", "Tool", "Help"},
         {"New Config", "Save Config", "Save Config As", "-", "Exit"},
         {"Specific Memory Operate", "Compare Memory Data", "-", "Clean Output", "-", "Language",
          "Chinese", "English"},
         {"Connect", "Clear Target", "-", "Use External Power", "-", "Firmware Update", "-",
          "Encrypt Chip", "-", "Automatic", "-", "Stop"},
         {"User Manual", "Check for Updates", "About"},
         {"New Config", "Connect", "Blank Check", "Download", "Datas",
          "Stop the running operation (Esc)"},
         {"User Config:", "Device:", "Flash Address:", "EEPROM Size:", "Device:", "Blank Check",
          "EraseType:", "Read"}},
    };
    return views;
}

// Compares everything the running window shows with one view. The checks are EXPECTs, so a wrong
// menu does not hide a wrong tool tip or label further down.
void ExpectView(const LanguageView& view)
{
    MainFrame* frame = MainFrame::Instance();
    wxMenuBar* bar = frame->GetMenuBar();
    std::vector<wxString> titles;
    // GetMenuLabelText strips mnemonic markers from the titles. The items below are read with
    // their full labels instead, because leftover accelerators are part of what is checked.
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        titles.push_back(bar->GetMenuLabelText(m));
    EXPECT_EQ(titles, view.menuTitles);
    EXPECT_EQ(ItemLabels(bar->GetMenu(0)), view.fileItems) << "no accelerators left";
    EXPECT_EQ(ItemLabels(bar->GetMenu(1)), view.viewItems);
    EXPECT_EQ(ItemLabels(bar->GetMenu(2)), view.toolItems);
    EXPECT_EQ(ItemLabels(bar->GetMenu(3)), view.helpItems);
    // Same order as the comment on toolTips in LanguageView; the control names further down follow
    // the one on labels.
    const std::vector<wxString> tips = {ToolTipOf("new_file"),    ToolTipOf("connect_plc"),
                                        ToolTipOf("blank_check"), ToolTipOf("go_start"),
                                        ToolTipOf("goto_data"),   ToolTipOf("stop_operation")};
    EXPECT_EQ(tips, view.toolTips);
    const std::vector<wxString> labels = {
        LabelOf("m_staticTextUserConfig"),     LabelOf("m_staticTextDevice"),
        LabelOf("m_staticTextFlashAddress"),   LabelOf("m_staticTextEepromSize"),
        LabelOf("m_staticTextSettingsDevice"), LabelOf("m_checkBoxBlankCheck"),
        LabelOf("m_staticTextEraseType"),      LabelOf("m_buttonRead")};
    EXPECT_EQ(labels, view.labels);
    EXPECT_EQ(frame->GetTitle(), "Velk Programmer") << "the settings' title in every language";
    // Accelerators went with the generated labels.
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetAccel(), nullptr);
}

TEST(LanguageOnScreen, MenusToolTipsAndPagesFollowTheChosenLanguage)
{
    // Each view is applied on top of the one before, so a text that a switch fails to replace
    // shows up as a leftover of the other language.
    for (const LanguageView& view : Views()) {
        SCOPED_TRACE(view.what);
        view.choose();
        ExpectView(view);
    }
}

TEST(LanguageOnScreen, SwitchingWhileConnectedKeepsTheConnectionStateOnShow)
{
    MainFrame* frame = MainFrame::Instance();
    auto* log = FindControl<wxStyledTextCtrl>("stcwindow");
    ASSERT_NE(log, nullptr);
    // The log may already hold the success message of an earlier connection. Searching from the
    // present end makes the wait below see only the message this press causes.
    const size_t from = log->GetText().size();
    wxCommandEvent press(wxEVT_TOOL, ToolId("connect_plc"));
    press.SetEventObject(frame->GetToolBar());
    // ProcessEvent runs the handler before it returns, but the message is still waited for below
    // with the event loop running, for at most 20 seconds.
    frame->GetToolBar()->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            return log->GetText().find("Successful to connect target.", from) != wxString::npos;
        },
        20s));
    ASSERT_EQ(StatusField(0), "Connected.");

    // Taken once before the first switch, so each later comparison is against the state the
    // connection left and not against the previous view.
    const std::vector<wxString> reported = {StatusField(0), StatusField(1), StatusField(2)};
    for (const LanguageView& view : Views()) {
        SCOPED_TRACE(view.what);
        view.choose();
        ExpectView(view);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ((std::vector<wxString>{StatusField(0), StatusField(1), StatusField(2)}), reported)
            << "the engine's report outlives a switch";
    }
    // Views() ends with English, so item 1 must be the ticked one again.
    EXPECT_TRUE(LanguageMenu()->FindItemByPosition(1)->IsChecked());
}

// The popup menu and the dialogs take the language made current by the last
// application to the window.
class LanguageAppliers : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that stops while the window is in Chinese
    // does not pass that language on to the next test.
    void TearDown() override { ChooseEnglish(); }
};

TEST_F(LanguageAppliers, PopupMenuItemsTakeTheirKindsTextsAndKeepLabelsWithoutOne)
{
    // One popup menu to translate. The length of expected also decides how many placeholder items
    // the menu gets.
    struct Row {
        const char* what;
        void (*choose)();
        int kind;
        std::vector<wxString> expected;
    };
    // The rows fit a single run of texts in which item i takes the text at kind + i. Kind 2 starts
    // at "Load EEPROM Data", and kind 3 starts one later at "Save EEPROM Data". Its items 0 to 2
    // therefore reach "Delete Row", and item 3 finds no text and keeps "item 3".
    const std::vector<Row> rows = {
        {"EEPROM popup in English",
         ChooseEnglish,
         2,
         {"Load EEPROM Data", "Save EEPROM Data", "Add Row"}},
        {"EEPROM popup in Chinese",
         ChooseChinese,
         2,
         {U("加载 EEPROM 数据"), U("保存 EEPROM 数据"), U("添加行")}},
        {"Flash popup in Chinese", ChooseChinese, 1, {U("保存 Flash 数据")}},
        {"past the table the label stays",
         ChooseEnglish,
         3,
         {"Save EEPROM Data", "Add Row", "Delete Row", "item 3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.choose();
        // A new menu for each row, so a label left unchanged can only be its own placeholder and
        // not a text from the row before.
        wxMenu menu;
        for (size_t i = 0; i < row.expected.size(); ++i)
            menu.Append(wxID_ANY, wxString::Format("item %zu", i));
        LanguageManager::Instance().ApplyToPopupMenu(&menu, row.kind);
        EXPECT_EQ(ItemLabels(&menu), row.expected);
    }
    // A null menu must simply be accepted. There is nothing to compare; getting past the call is
    // the check.
    LanguageManager::Instance().ApplyToPopupMenu(nullptr, 2);
}

// A dialog built as the dialogs' layouts build theirs: controls named after
// their members, showing their generated labels.
struct TestDialog {
    // With named false the controls keep the toolkit's default names, so a lookup by member name
    // finds nothing and the applier has to recognise them by their generated labels.
    explicit TestDialog(bool named)
        : dialog(new wxDialog(MainFrame::Instance(), wxID_ANY, "Title")), named(named)
    {
    }
    // Windows are released with Destroy, not delete. The child controls go with the dialog, so the
    // pointers AddText and AddButton return must not be used after the TestDialog ends.
    ~TestDialog() { dialog->Destroy(); }
    // A copy would call Destroy on the same dialog a second time.
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;
    wxStaticText* AddText(const char* name, const char* label)
    {
        return new wxStaticText(dialog, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                named ? wxString(name) : wxString(wxStaticTextNameStr));
    }
    wxButton* AddButton(const char* name, const char* label)
    {
        return new wxButton(dialog, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, named ? wxString(name) : wxString(wxButtonNameStr));
    }
    wxDialog* dialog;
    bool named;
};

TEST_F(LanguageAppliers, ConfirmDialogTakesTheTextsOfItsKind)
{
    struct Row {
        const char* what;
        void (*choose)();
        bool named;
        int kind;
        wxString title, prompt, ok, cancel;
    };
    // The first three rows find the controls by name, each with a different kind. The last repeats
    // kind 2 with default names and must reach the same sort of result through the labels alone.
    const std::vector<Row> rows = {
        {"new configuration", ChooseEnglish, true, 2, "New Config", "Config Name", "Ok", "Cancel"},
        {"encryption", ChooseEnglish, true, 4, "Encrypt", "Encrypt chip now", "Ok", "Cancel"},
        {"binary file, Chinese", ChooseChinese, true, 6, U("选择二进制文件"), U("二进制文件"),
         U("确定"), U("取消")},
        {"controls found by their generated labels", ChooseChinese, false, 2, U("新建配置"),
         U("配置名称"), U("确定"), U("取消")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.choose();
        TestDialog test(row.named);
        // The dialog's constructor has put the caller's prompt in already.
        wxStaticText* prompt = test.AddText("m_staticTextMessage", "Config Name:");
        wxButton* ok = test.AddButton("m_buttonOk", "Ok");
        wxButton* cancel = test.AddButton("m_buttonCancel", "Cancel");
        LanguageManager::Instance().ApplyToConfirmDialog(test.dialog, row.kind);
        EXPECT_EQ(test.dialog->GetTitle(), row.title);
        // The prompt went in as "Config Name:", so even the English rows show that it was
        // replaced: the applied text has no colon.
        EXPECT_EQ(prompt->GetLabel(), row.prompt);
        EXPECT_EQ(ok->GetLabel(), row.ok);
        EXPECT_EQ(cancel->GetLabel(), row.cancel);
    }
    LanguageManager::Instance().ApplyToConfirmDialog(nullptr, 2);
}

// Does the same on the program's own dialog class. The dialog is never shown, so nothing blocks
// and no script is needed to answer it. In English the title passed in already equals the expected
// one; the prompt losing its colon is what proves the change.
TEST_F(LanguageAppliers, RealConfirmDialogTakesTheTextsOfItsKind)
{
    for (bool chinese : {true, false}) {
        chinese ? ChooseChinese() : ChooseEnglish();
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        auto* dialog = new ConfirmMessageDialog(MainFrame::Instance(), "New Config",
                                                "Config Name:", ConfirmMessageDialog::InputOnly);
        LanguageManager::Instance().ApplyToConfirmDialog(dialog, 2);
        EXPECT_EQ(dialog->GetTitle(), chinese ? U("新建配置") : "New Config");
        EXPECT_EQ(LabelIn(dialog, "m_staticTextMessage"), chinese ? U("配置名称") : "Config Name");
        EXPECT_EQ(LabelIn(dialog, "m_buttonOK"), chinese ? U("确定") : "Ok");
        EXPECT_EQ(LabelIn(dialog, "m_buttonCancel"), chinese ? U("取消") : "Cancel");
        dialog->Destroy();
    }
}

TEST_F(LanguageAppliers, EncryptConfirmationOnTheSettingsPageSpeaksTheChosenLanguage)
{
    for (bool chinese : {true, false}) {
        chinese ? ChooseChinese() : ChooseEnglish();
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        // Copied out by the script, because the dialog has been answered by the time the texts are
        // compared.
        wxString title, prompt;
        {
            // The script must exist before the click, since a modal dialog keeps ClickCheckBox
            // from returning until it is answered. Pressing Cancel is that answer.
            ModalScript script([&](wxDialog& dialog) {
                title = dialog.GetTitle();
                prompt = LabelIn(&dialog, "m_staticTextMessage");
                ClickButton(dialog, "m_buttonCancel");
            });
            ClickCheckBox(*MainFrame::Instance(), "m_checkBoxEncrypt");
            // Exactly one dialog: with none, title and prompt would just stay empty; a second
            // would mean the click asked twice.
            EXPECT_EQ(script.shown, 1);
        }
        EXPECT_EQ(title, chinese ? U("加密") : "Encrypt");
        EXPECT_EQ(prompt, chinese ? U("立即加密芯片") : "Encrypt chip now");
    }
}

TEST_F(LanguageAppliers, CompareAndOperateDialogsTakeTheirTexts)
{
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "named controls" : "generated labels");
        // Needed on each pass, because the pass before ended in Chinese.
        ChooseEnglish();
        {
            // The inner block destroys this dialog before the language changes and the next one is
            // built.
            TestDialog test(named);
            wxStaticText* local = test.AddText("m_staticTextLocalFile", "Local File:");
            wxStaticText* memory = test.AddText("m_staticTextMemoryData", "Memory Data:");
            LanguageManager::Instance().ApplyToCompareDialog(test.dialog);
            EXPECT_EQ(test.dialog->GetTitle(), "Memory Compare");
            EXPECT_EQ(local->GetLabel(), "Local File") << "as the text stands, no colon";
            EXPECT_EQ(memory->GetLabel(), "Memory Data");
        }
        ChooseChinese();
        {
            TestDialog test(named);
            wxStaticText* address = test.AddText("m_staticTextAddress", "Address:");
            // The two "0x" prefixes have no text in either language. They are here to show that
            // the applier leaves them alone, also when it goes by labels.
            wxStaticText* addressPrefix = test.AddText("m_staticText0x1", "0x");
            wxStaticText* data = test.AddText("m_staticTextData", "Data:");
            wxStaticText* dataPrefix = test.AddText("m_staticText0x2", "0x");
            wxButton* read = test.AddButton("m_buttonRead", "Read");
            wxButton* write = test.AddButton("m_buttonWrite", "Write");
            LanguageManager::Instance().ApplyToOperateDialog(test.dialog);
            EXPECT_EQ(test.dialog->GetTitle(), U("存储单元"));
            EXPECT_EQ(address->GetLabel(), U("地址:"));
            EXPECT_EQ(data->GetLabel(), U("数据:"));
            EXPECT_EQ(addressPrefix->GetLabel(), "0x");
            EXPECT_EQ(dataPrefix->GetLabel(), "0x");
            EXPECT_EQ(read->GetLabel(), U("读取"));
            EXPECT_EQ(write->GetLabel(), U("写入"));
        }
    }
    // Both appliers must accept a null dialog, like the ones tested above.
    LanguageManager::Instance().ApplyToCompareDialog(nullptr);
    LanguageManager::Instance().ApplyToOperateDialog(nullptr);
}

} // namespace
