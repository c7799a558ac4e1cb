// Configuration commands: the list of configurations, selecting one, New
// Config from the template, Save Config, Save Config As and import. The
// engine loads and saves on its file thread; these commands check what the
// user gave and copy files into the configuration folder.

#include "MainFrame.h"

#include "AppPaths.h"
#include "ConfirmMessageDialog.h"
#include "LanguageManager.h"
#include "ProgramManager.h"
#include "jobs/ConfigFolder.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {

// The confirm dialog's language kind for naming a new configuration.
constexpr int kNewConfigDialogKind = 2;

wxString Quoted(const wxString& text)
{
    return "\"" + text + "\"";
}

} // namespace

void MainFrame::LoadConfigNames()
{
    m_comboBoxUserConfig->Clear();
    for (const wxString& name : ListConfigNames(GetConfigDir()))
        m_comboBoxUserConfig->Append(name);
    // GTK reports a choice from the list only when it differs from the list's
    // current entry. With no current entry while the list is open, choosing
    // the shown configuration again is reported too, and reloads it.
    m_comboBoxUserConfig->Unbind(wxEVT_COMBOBOX_DROPDOWN, &MainFrame::OnUserConfigDropDown, this);
    m_comboBoxUserConfig->Bind(wxEVT_COMBOBOX_DROPDOWN, &MainFrame::OnUserConfigDropDown, this);
}

void MainFrame::OnUserConfigDropDown(wxCommandEvent& event)
{
    event.Skip();
    const wxString shown = m_comboBoxUserConfig->GetValue();
    m_comboBoxUserConfig->SetSelection(wxNOT_FOUND);
    if (m_comboBoxUserConfig->GetValue() != shown)
        m_comboBoxUserConfig->ChangeValue(shown);
}

void MainFrame::ShowCurrentConfigName()
{
    const wxString name = CurrentConfigName();
    if (!m_comboBoxUserConfig->SetStringSelection(name))
        m_comboBoxUserConfig->ChangeValue(name);
}

wxString MainFrame::CurrentConfigName() const
{
    // The configuration last loaded, not the combo box's text: a typed name
    // or a selection whose load failed names no job.
    if (!ProgramManager::Exists())
        return wxString();
    return wxFileName(ProgramManager::Instance().ConfigPath()).GetFullName();
}

void MainFrame::ShowWarning(const wxString& text)
{
    m_messageBox(text, _("Warning"), wxOK | wxICON_WARNING);
}

void MainFrame::ShowError(const wxString& text)
{
    m_messageBox(text, _("Error"), wxOK | wxICON_ERROR);
}

void MainFrame::OnUserConfigSelected(wxCommandEvent& event)
{
    const wxString name = event.GetString();
    if (name.empty())
        return;
    // The shown configuration chosen again is loaded again too: its unsaved
    // changes are asked about like any other.
    const wxString path = GetConfigDir() + name;
    const auto load = [this, path] { Manager().StartLoadProgramConfig(path); };
    switch (AskAboutUnsavedChanges(load)) {
    case UnsavedChangesAnswer::GoOn:
        load();
        break;
    case UnsavedChangesAnswer::Stay:
        ShowCurrentConfigName();
        break;
    case UnsavedChangesAnswer::SavingFirst:
        break;
    }
}

// True when `name` may become a new file in the configuration folder; shows
// why not otherwise.
bool MainFrame::CheckNewConfigName(const wxString& name)
{
    if (name == kDefaultConfigName) {
        ShowWarning("The Config name: \"default\" cannot be used.");
        return false;
    }
    // Asked of the disk in any letter case: a file saved into the folder since
    // start-up, or one differing only in case, would otherwise be replaced
    // (or, on a case-blind disk, be the same file).
    if (m_comboBoxUserConfig->FindString(name, true) != wxNOT_FOUND ||
        !FindEntryIgnoringCase(GetConfigDir(), name).empty()) {
        ShowWarning("The Config name: " + Quoted(name) + " is existed.");
        return false;
    }
    return true;
}

void MainFrame::OnNewConfig(wxCommandEvent& event)
{
    wxUnusedVar(event);
    GoOnUnlessCancelled([this] { CreateNewConfig(); });
}

void MainFrame::CreateNewConfig()
{
    ConfirmMessageDialog dialog(this, "New Config", "Config Name" + wxString(":"),
                                ConfirmMessageDialog::InputOnly, m_chooseFile);
    LanguageManager::Instance().ApplyToConfirmDialog(&dialog, kNewConfigDialogKind);
    if (ShowModalDialog(dialog) != wxID_OK)
        return;

    wxString name = dialog.GetInput();
    if (name.Strip(wxString::both).empty()) {
        ShowWarning("The Config name cannot be empty.");
        return;
    }
    // A name reaching outside the folder would copy the template anywhere.
    if (!IsPlainFileName(name)) {
        ShowWarning("The Config name: " + Quoted(name) + " cannot be used.");
        return;
    }
    if (!name.Contains("pcf"))
        name += ".pcf";
    if (!CheckNewConfigName(name))
        return;

    const wxString folder = GetConfigDir();
    if (!wxFileExists(folder + kDefaultConfigName)) {
        ShowError("The default program config lost.");
        return;
    }
    const wxString path = folder + name;
    if (!CopyFileSafely(folder + kDefaultConfigName, path)) {
        const wxString text = "Config " + Quoted(name) + " create failed.";
        Log(text, LevelError);
        ShowError(text);
        return;
    }
    m_comboBoxUserConfig->Append(name);
    Manager().StartLoadProgramConfig(path);
    m_comboBoxUserConfig->SetStringSelection(name);
    Log("Config " + Quoted(name) + " create success.", LevelSuccess);
}

void MainFrame::OnSaveConfig(wxCommandEvent& event)
{
    wxUnusedVar(event);
    if (CurrentConfigName().empty()) {
        m_messageBox("No Config file is selected!", _("Information"), wxOK | wxICON_INFORMATION);
        return;
    }
    Manager().StartSaveProgramConfig();
}

void MainFrame::OnSaveConfigAs(wxCommandEvent& event)
{
    wxUnusedVar(event);
    if (CurrentConfigName().empty()) {
        m_messageBox("No Config file is selected!", _("Information"), wxOK | wxICON_INFORMATION);
        return;
    }
    FileChoice choice;
    choice.parent = this;
    choice.title = _("Save As");
    choice.wildcard = "All Files (*.pcf)|*.pcf";
    choice.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    wxString path = ChooseFile(choice);
    if (path.empty())
        return;
    // A name typed without the extension would make a file that no list or
    // chooser of configurations shows. The chooser asked about replacing the
    // name as typed, so a file under the completed name is asked about here.
    if (!wxFileName(path).GetExt().IsSameAs("pcf", false)) {
        path += ".pcf";
        if (wxFileExists(path) &&
            m_messageBox("The file " + Quoted(path) + " already exists. Replace it?", _("Save As"),
                         wxYES_NO | wxICON_QUESTION) != wxYES)
            return;
    }
    // Queued behind any save still pending, and written away from the GUI
    // thread; the success line comes when the file is written.
    Manager().StartSaveProgramConfigAs(path);
}

void MainFrame::OnSelectConfigFile(wxCommandEvent& event)
{
    wxUnusedVar(event);
    GoOnUnlessCancelled([this] { ImportConfig(); });
}

void MainFrame::ImportConfig()
{
    const wxString folder = GetConfigDir();
    FileChoice choice;
    choice.parent = this;
    choice.title = _("Select Config File");
    choice.folder = folder;
    choice.file = folder;
    choice.wildcard = "*.pcf";
    choice.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString chosen = ChooseFile(choice);
    if (chosen.empty())
        return;

    const wxString name = wxFileName(chosen).GetFullName();
    const wxString target = folder + name;
    if (m_comboBoxUserConfig->FindString(name, false) != wxNOT_FOUND) {
        ShowWarning("The Config name: " + Quoted(name) + " is existed.");
        return;
    }
    if (IsSameFile(chosen, target)) {
        ShowWarning("The Config file: " + Quoted(name) + " is already in the config folder.");
        return;
    }
    // Only the template is replaced by an import; any other file already on
    // disk under this name, in any letter case, stays.
    const wxString onDisk = FindEntryIgnoringCase(folder, name);
    if (!onDisk.empty() && !(onDisk == kDefaultConfigName && name == kDefaultConfigName)) {
        ShowWarning("The Config name: " + Quoted(name) + " is existed.");
        return;
    }
    if (!CopyFileSafely(chosen, target)) {
        const wxString text = "Config " + Quoted(name) + " import failed.";
        Log(text, LevelError);
        ShowError(text);
        return;
    }
    m_comboBoxUserConfig->SetValue(name);
    m_comboBoxUserConfig->Append(name);
    Manager().StartLoadProgramConfig(chosen);
}
