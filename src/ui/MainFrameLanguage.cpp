// The interface language: the settings file read at start-up and written at
// exit, and the View menu's language commands.

#include "MainFrame.h"

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "FileKind.h"
#include "LanguageManager.h"
#include "settings/AppConfigFile.h"

#include <wx/scrolwin.h>

void MainFrame::LoadAppSettings()
{
    const auto settings =
        AppFileFactory::GetInstance().GetFileAs<AppConfigFile>(APP_CONFIG_FILE, GetSettingsPath());
    const bool chinese = settings && settings->IsChineseSelected();
    // The first use of the manager: it loads both text tables now.
    LanguageManager::Instance().SetLanguage(chinese ? LanguageManager::LanguageChinese
                                                    : LanguageManager::LanguageEnglish);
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
        // The versions are the installation's: the user's own copy of the
        // settings (a packaged installation) keeps those of his first start.
        const auto versions = IsPortableInstallation()
                                  ? settings
                                  : std::make_shared<AppConfigFile>(GetAppDir() + "app/app.prog");
        m_appVersion = versions->GetVersion();
        m_firmwareVersion = versions->GetFirmwareVersion();
    }
    // Without a readable settings file the title is empty, as the file says
    // nothing; the language's own title never stands in for it.
    m_settingsTitle = settings ? settings->GetAppTitle() : wxString();
    // After the start-up: the radio items are created unticked-but-first.
    CallAfter(&MainFrame::TickLanguageItem);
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
    m_languageShown = true;
    RestoreStateTexts();
    MakeRoomForTheTexts();
}

// A switch of language changes the words, not the facts: the window shows
// what it would show had it started in the new language and seen the same.
void MainFrame::RestoreStateTexts()
{
    if (m_settingsTitle)
        SetTitle(*m_settingsTitle);
    const std::array<wxStaticText*, 5> labels = {m_staticTextOption1, m_staticTextOption2,
                                                 m_staticTextOption3, m_staticTextOption4,
                                                 m_staticTextOption5};
    for (size_t position = 0; position < labels.size(); ++position) {
        if (!m_optionSummaryLabels[position].empty())
            labels[position]->SetLabel(m_optionSummaryLabels[position]);
    }
}

namespace {

// Every control may hold another text now, so no size it reported earlier
// can be trusted.
void ForgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        ForgetBestSizes(child);
}

// A sizer lays out its own window's children only; a page whose size stays
// the same is never laid out again by its parent. Each one is, top down.
void LayOutTree(wxWindow* window)
{
    if (window->GetSizer()) {
        window->Layout();
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window))
            scrolled->FitInside();
    }
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsTopLevel())
            LayOutTree(child);
    }
}

} // namespace

// Texts of the other language may be longer or shorter than those the pages
// were laid out for: every page is laid out again to fit them, and the window
// grows when they need more room; it never shrinks on a switch.
void MainFrame::MakeRoomForTheTexts()
{
    ForgetBestSizes(this);
    MakeRoomForThePages();
    LayOutTree(this);
}

// A page built after the window took its language's texts shows them too,
// laid out as a switch of language lays out every page. The window took its
// size from the pages built then; it grows only for a page that asks for
// more room than they do, as it would have at that start or switch.
void MainFrame::ShowLanguageOnPage(wxWindow& page)
{
    if (!m_languageShown)
        return;
    LanguageManager::Instance().ApplyToMainWindowPage(page);
    ForgetBestSizes(&page);
    LayOutTree(&page);
    wxSize others;
    for (size_t index = 0; index < m_simpleBookProg->GetPageCount(); ++index) {
        if (wxWindow* other = m_simpleBookProg->GetPage(index); other != &page)
            others.IncTo(other->GetBestSize());
    }
    const wxSize needs = page.GetBestSize();
    if (needs.x > others.x || needs.y > others.y) {
        m_simpleBookProg->InvalidateBestSize();
        MakeRoomForThePages();
        LayOutTree(&page);
    }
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
