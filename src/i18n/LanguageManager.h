#pragma once

#include "Language.h"

#include <wx/string.h>

#include <memory>

class LanguageConfigFile;
class LanguageWindow;
class wxMenu;
class wxWindow;

// The one language manager: both text tables, loaded once, and the current
// language, whose texts it writes into the main window on request and into
// each dialog and popup menu as it opens. Everything runs on the GUI thread.
class LanguageManager {
public:
    static constexpr int LanguageChinese = 0;
    static constexpr int LanguageEnglish = 1;

    // The manager of the installation's language file ("app/language.mo"),
    // created on the first call and kept until the process ends.
    static LanguageManager& Instance();

    // Loads the texts of a language file; tests build managers of their own
    // on files of their own. A null file is a missing one.
    explicit LanguageManager(std::shared_ptr<const LanguageConfigFile> languageFile);
    ~LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // Takes effect at the next application.
    void SetLanguage(int index) { m_languageIndex = index; }
    int GetLanguage() const { return m_languageIndex; }

    // The text of a number in the current language.
    wxString GetText(int id);

    // Makes the language of the current index current and writes its texts
    // into the main window: title, menus, tool tips, status bar and pages.
    void ApplyToMainWindow(LanguageWindow& window);
    // A page of the main window built after that: it gets the texts the last
    // application wrote into the other pages.
    void ApplyToMainWindowPage(wxWindow& page);
    // The dialogs and the popup menu, between construction and showing. A
    // null dialog or menu is passed over.
    void ApplyToConfirmDialog(wxWindow* dialog, int kind);
    void ApplyToCompareDialog(wxWindow* dialog);
    void ApplyToOperateDialog(wxWindow* dialog);
    void ApplyToPopupMenu(wxMenu* menu, int kind);
    // The question before unsaved changes of the configuration `configName`
    // are left behind: title, question and its three buttons.
    void ApplyToSaveChangesDialog(wxWindow* dialog, const wxString& configName);

    // Called by Language::MakeCurrent.
    void SetCurrentLanguage(Language* language) { m_currentLanguage = language; }

private:
    void LoadTexts();
    // The language the appliers use: the one made current last or, before
    // the first application, the one of the current index.
    Language& Current();

    std::shared_ptr<const LanguageConfigFile> m_languageFile;
    int m_languageIndex = LanguageChinese;
    Language* m_currentLanguage = nullptr;
    ChineseLanguage m_chinese;
    EnglishLanguage m_english;
};
