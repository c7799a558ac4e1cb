// The interface language: the settings file read at start-up and written at
// exit, and the View menu's language commands.

#include "MainFrame.h"

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "FileKind.h"
#include "LanguageManager.h"
#include "settings/AppConfigFile.h"

void MainFrame::LoadAppSettings()
{
    const auto settings = AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(
        APP_CONFIG_FILE, GetAppDir() + "app/app.prog");
    const bool chinese = settings && settings->IsChineseSelected();
    // The first use of the manager: it loads both text tables now.
    LanguageManager::Instance().SetLanguage(chinese ? LanguageManager::LanguageChinese
                                                    : LanguageManager::LanguageEnglish);
    wxString title;
    if (settings && !settings->GetErrorDetail().empty()) {
        // Said once the log shows; the file is left as it is, even at exit.
        const wxString detail = settings->GetErrorDetail();
        CallAfter([this, detail] {
            Log("The settings are not read: " + detail +
                    " The program starts with its defaults and does not write the file.",
                LevelError);
        });
    }
    if (settings) {
        m_appVersion = settings->GetVersion();
        m_firmwareVersion = settings->GetFirmwareVersion();
        title = settings->GetAppTitle();
    }
    // Both wait for the start-up to finish: the radio items are created
    // unticked-but-first, and applying the language at start-up sets the
    // title from the language texts.
    CallAfter(&MainFrame::TickLanguageItem);
    CallAfter([this, title] { SetTitle(title); });
}

void MainFrame::TickLanguageItem()
{
    const bool chinese =
        LanguageManager::Instance().GetLanguage() == LanguageManager::LanguageChinese;
    (chinese ? m_menuItemChinese : m_menuItemEnglish)->Check(true);
}

void MainFrame::SaveLanguageSetting()
{
    // The object read at start-up; an empty name asks for the kept one.
    const auto settings =
        AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(APP_CONFIG_FILE, wxString());
    if (!settings)
        return;
    const bool chinese =
        LanguageManager::Instance().GetLanguage() == LanguageManager::LanguageChinese;
    settings->SetLanguage(chinese ? "ch" : "en");
    settings->Save();
}

void MainFrame::ApplyLanguage()
{
    LanguageManager::Instance().ApplyToMainWindow(*this);
    MakeRoomForTheTexts();
}

// Texts of the other language may be longer than those the window was sized
// for; the window grows to show them whole and never shrinks on a switch.
void MainFrame::MakeRoomForTheTexts()
{
    MakeRoomForThePages();
    Layout();
}

void MainFrame::OnChinese(wxCommandEvent& event)
{
    wxUnusedVar(event);
    LanguageManager::Instance().SetLanguage(LanguageManager::LanguageChinese);
    ApplyLanguage();
}

void MainFrame::OnEnglish(wxCommandEvent& event)
{
    wxUnusedVar(event);
    LanguageManager::Instance().SetLanguage(LanguageManager::LanguageEnglish);
    ApplyLanguage();
}
