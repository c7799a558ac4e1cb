// Writing the current language's texts into the main window.

#include "ControlLookup.h"
#include "LanguageManager.h"
#include "LanguageTextTable.h"
#include "LanguageWindow.h"
#include "ToolIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/propgrid/manager.h>
#include <wx/stattext.h>

#include <iterator>
#include <wx/toolbar.h>

namespace {

struct NamedText {
    const char* control;
    int id;
};

// Labels that show their text followed by ":".
const NamedText kHomeLabels[] = {
    {"m_staticTextUserConfig", 100},   {"m_staticTextDevice", 101},
    {"m_staticTextDeviceId", 102},     {"m_staticTextRevisionId", 103},
    {"m_staticTextFlashSize", 104},    {"m_staticTextSelectedMemory", 105},
    {"m_staticTextOperates", 106},     {"m_staticTextLimitedTimes", 107},
    {"m_staticTextEncrypt", 108},      {"m_staticTextSpecifiedProgram", 109},
    {"m_staticTextFlashAddress", 111}, {"m_staticTextEepromAddress", 112},
    {"m_staticTextEepromSize", 113},
};

const NamedText kSettingsLabels[] = {
    {"m_staticTextSettingsDevice", 300},
    {"m_staticTextEraseType", 304},
    {"m_staticTextSpecifiedAddress", 308},
    {"m_staticTextSpecifiedData", 309},
};

// Check boxes and buttons that show their text as it is.
const NamedText kSettingsControls[] = {
    {"m_checkBoxBlankCheck", 301},
    {"m_checkBoxProgram", 302},
    {"m_checkBoxVerify", 303},
    {"m_checkBoxProgramTimes", 305},
    {"m_checkBoxEncrypt", 306},
    {"m_checkBoxSpecifiedEnable", 307},
    {"m_checkBoxSpecifiedIncrease", 310},
    {"m_checkBoxLogOperations", 311},
};

const NamedText kDataButtons[] = {
    {"m_buttonRead", 200},
    {"m_buttonWrite", 201},
};

const NamedText kTools[] = {
    {"new_file", 60},   {"save_file", 61},     {"connect_plc", 62}, {"blank_check", 63},
    {"erase_file", 64}, {"program_file", 65},  {"verify_file", 66}, {"goto_home", 67},
    {"goto_data", 68},  {"goto_settings", 69}, {"go_start", 70},    {"stop_operation", 71},
    {"auto_mode", 72},
};

constexpr int kOptionLabels = 5;

void SetNamedLabel(wxWindow* parent, const wxString& name, const wxString& text)
{
    if (wxControl* control = FindNamedControl<wxControl>(parent, name))
        control->SetLabel(text);
}

// Separators keep their look; the language texts carry no accelerator, so
// the whole label, accelerator included, is replaced.
void SetItemText(wxMenuItem* item, const wxString& text)
{
    if (!item->IsSeparator())
        item->SetItemLabel(text);
}

// The File menu numbers its items without the separator.
void ApplyFileMenu(wxMenu* menu, Language& language)
{
    int id = TextId::FirstFileItem;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (!item->IsSeparator())
            SetItemText(item, language.GetText(id++));
    }
}

// The View menu numbers every item, separators included, and a sub-menu's
// items follow the item that opens it.
void ApplyNestedMenu(wxMenu* menu, Language& language, int& id)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        SetItemText(item, language.GetText(id++));
        if (wxMenu* sub = item->GetSubMenu())
            ApplyNestedMenu(sub, language, id);
    }
}

// The Tool and Help menus: item p gets first + p. The Automatic item and the
// separator before it came later: they have their own number and are not
// counted, so Stop keeps its text.
void ApplyPositionalMenu(wxMenu* menu, Language& language, int first)
{
    const int automaticId = ToolId("auto_mode");
    int id = first;
    const wxMenuItemList& items = menu->GetMenuItems();
    for (auto it = items.begin(); it != items.end(); ++it) {
        wxMenuItem* item = *it;
        auto next = std::next(it);
        if (item->IsSeparator() && next != items.end() && (*next)->GetId() == automaticId)
            continue;
        if (item->GetId() == automaticId) {
            SetItemText(item, language.GetText(TextId::AutomaticItem));
            continue;
        }
        SetItemText(item, language.GetText(id++));
    }
}

void ApplyMenus(wxMenuBar* bar, Language& language)
{
    if (!bar)
        return;
    const size_t menus = std::min<size_t>(bar->GetMenuCount(), 4);
    for (size_t position = 0; position < menus; ++position)
        bar->SetMenuLabel(position, language.GetText(TextId::FirstMenuTitle + int(position)));
    if (menus > 0)
        ApplyFileMenu(bar->GetMenu(0), language);
    if (menus > 1) {
        int id = TextId::FirstViewItem;
        ApplyNestedMenu(bar->GetMenu(1), language, id);
    }
    if (menus > 2)
        ApplyPositionalMenu(bar->GetMenu(2), language, TextId::FirstToolItem);
    if (menus > 3)
        ApplyPositionalMenu(bar->GetMenu(3), language, TextId::FirstHelpItem);
}

void ApplyToolTips(wxToolBar* tools, Language& language)
{
    if (!tools)
        return;
    for (const NamedText& tool : kTools)
        tools->SetToolShortHelp(ToolId(tool.control), language.GetText(tool.id));
}

void ApplyHomePage(wxWindow& frame, Language& language)
{
    // The window lays its pages out again once every text is in.
    for (const NamedText& label : kHomeLabels)
        SetNamedLabel(&frame, label.control, language.GetText(label.id) + ":");
    for (int option = 1; option <= kOptionLabels; ++option)
        SetNamedLabel(&frame, wxString::Format("m_staticTextOption%d", option),
                      wxString::Format("%s%d:", language.GetText(TextId::HomeOption), option));
}

void ApplyDataPage(wxWindow& frame, Language& language)
{
    for (const NamedText& button : kDataButtons)
        SetNamedLabel(&frame, button.control, language.GetText(button.id));
    auto* options = FindNamedControl<wxPropertyGridManager>(&frame, "m_propertyGridOptions");
    if (!options)
        return;
    // The placeholder keeps the name it was created with whatever its label;
    // once the page shows a device's options it is gone and nothing is set.
    wxPGProperty* placeholder = options->GetPropertyByName("Option Name");
    if (!placeholder)
        return;
    options->EnableProperty(placeholder, true);
    options->SetPropertyLabel(placeholder, language.GetText(TextId::OptionName));
    options->SetPropertyValue(placeholder, language.GetText(TextId::OptionValue));
    options->EnableProperty(placeholder, false);
}

void ApplySettingsPage(wxWindow& frame, Language& language)
{
    for (const NamedText& label : kSettingsLabels)
        SetNamedLabel(&frame, label.control, language.GetText(label.id) + ":");
    for (const NamedText& control : kSettingsControls)
        SetNamedLabel(&frame, control.control, language.GetText(control.id));
}

} // namespace

void LanguageManager::ApplyToMainWindow(LanguageWindow& window)
{
    if (m_languageIndex == LanguageChinese)
        m_chinese.MakeCurrent(*this);
    else if (m_languageIndex == LanguageEnglish)
        m_english.MakeCurrent(*this);
    Language& language = Current();

    wxFrame& frame = window.GetLanguageFrame();
    frame.SetTitle(language.GetText(TextId::Title));
    ApplyMenus(frame.GetMenuBar(), language);
    ApplyToolTips(frame.GetToolBar(), language);
    window.ShowLanguageStatus(2, language.GetText(TextId::StatusWelcome));
    window.ShowLanguageStatus(1, language.GetText(TextId::StatusDevice) + ":");
    window.ShowLanguageStatus(0, language.GetText(TextId::StatusDisconnected));
    ApplyHomePage(frame, language);
    ApplyDataPage(frame, language);
    ApplySettingsPage(frame, language);
}

void LanguageManager::ApplyToMainWindowPage(wxWindow& page)
{
    Language& language = Current();
    ApplyHomePage(page, language);
    ApplyDataPage(page, language);
    ApplySettingsPage(page, language);
}
