// Writing the current language's texts into the dialogs and the grid's popup
// menu as they open.

#include "ControlLookup.h"
#include "LanguageManager.h"
#include "LanguageTextTable.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <initializer_list>

namespace {

// A dialog's control by the window name its layout gives it (its member's
// name); failing that, the control of that class still showing the label the
// layout generated, which the dialog's own code never changes for these.
template <typename Control>
Control* FindDialogControl(wxWindow* dialog, std::initializer_list<const char*> names,
                           const wxString& generatedLabel)
{
    if (!dialog)
        return nullptr;
    for (const char* name : names) {
        if (auto* control = FindNamedControl<Control>(dialog, name))
            return control;
    }
    if (generatedLabel.empty())
        return nullptr;
    for (wxWindow* child : dialog->GetChildren()) {
        auto* control = dynamic_cast<Control*>(child);
        if (control && control->GetLabel() == generatedLabel)
            return control;
        if (!dynamic_cast<wxTopLevelWindow*>(child)) {
            if (auto* inner = FindDialogControl<Control>(child, {}, generatedLabel))
                return inner;
        }
    }
    return nullptr;
}

void ForgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        ForgetBestSizes(child);
}

// The confirm dialog's prompt: its constructor replaces the generated text
// with the caller's prompt, so without its name it is found as the dialog's
// one static text.
wxStaticText* FindPrompt(wxWindow* dialog)
{
    for (const char* name : {"m_staticTextMessage", "m_staticTextPrompt"}) {
        if (auto* prompt = FindNamedControl<wxStaticText>(dialog, name))
            return prompt;
    }
    wxStaticText* only = nullptr;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            if (only)
                return nullptr;
            only = text;
        }
    }
    return only;
}

template <typename Control>
void SetText(Control* control, const wxString& text)
{
    if (control)
        control->SetLabel(text);
}

} // namespace

void LanguageManager::ApplyToConfirmDialog(wxWindow* dialog, int kind)
{
    if (!dialog)
        return;
    Language& language = Current();
    SetText(FindDialogControl<wxButton>(dialog, {"m_buttonOk", "m_buttonOK"}, "Ok"),
            language.GetText(TextId::ConfirmOk));
    SetText(FindDialogControl<wxButton>(dialog, {"m_buttonCancel"}, "Cancel"),
            language.GetText(TextId::ConfirmCancel));
    dialog->SetLabel(language.GetText(TextId::ConfirmOk + kind));
    SetText(FindPrompt(dialog), language.GetText(TextId::ConfirmCancel + kind));
    dialog->Layout();
}

void LanguageManager::ApplyToCompareDialog(wxWindow* dialog)
{
    if (!dialog)
        return;
    Language& language = Current();
    dialog->SetLabel(language.GetText(TextId::CompareTitle));
    SetText(FindDialogControl<wxStaticText>(dialog, {"m_staticTextLocalFile"}, "Local File:"),
            language.GetText(TextId::CompareLocalFile));
    SetText(FindDialogControl<wxStaticText>(dialog, {"m_staticTextMemoryData"}, "Memory Data:"),
            language.GetText(TextId::CompareMemoryData));
    SetText(FindDialogControl<wxStaticText>(dialog, {"m_staticTextDifferences"}, "Differences:"),
            language.GetText(TextId::CompareDifferences) + ":");
    SetText(
        FindDialogControl<wxButton>(dialog, {"m_buttonPreviousDifference"}, "Previous Difference"),
        language.GetText(TextId::ComparePrevious));
    SetText(FindDialogControl<wxButton>(dialog, {"m_buttonNextDifference"}, "Next Difference"),
            language.GetText(TextId::CompareNext));
    // The texts of the other language may be wider or narrower.
    ForgetBestSizes(dialog);
    dialog->Layout();
}

void LanguageManager::ApplyToOperateDialog(wxWindow* dialog)
{
    if (!dialog)
        return;
    Language& language = Current();
    dialog->SetLabel(language.GetText(TextId::OperateTitle));
    SetText(FindDialogControl<wxStaticText>(dialog, {"m_staticTextAddress"}, "Address:"),
            language.GetText(TextId::OperateAddress) + ":");
    SetText(FindDialogControl<wxStaticText>(dialog, {"m_staticTextData"}, "Data:"),
            language.GetText(TextId::OperateData) + ":");
    SetText(FindDialogControl<wxButton>(dialog, {"m_buttonRead"}, "Read"),
            language.GetText(TextId::OperateRead));
    SetText(FindDialogControl<wxButton>(dialog, {"m_buttonWrite"}, "Write"),
            language.GetText(TextId::OperateWrite));
    dialog->Layout();
}

void LanguageManager::ApplyToPopupMenu(wxMenu* menu, int kind)
{
    if (!menu)
        return;
    Language& language = Current();
    int id = TextId::FirstPopupItem + kind;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        const wxString text = language.GetText(id++);
        // An empty text leaves the item as it is.
        if (!text.empty() && !item->IsSeparator())
            item->SetItemLabel(text);
    }
}

void LanguageManager::ApplyToSaveChangesDialog(wxWindow* dialog, const wxString& configName)
{
    if (!dialog)
        return;
    Language& language = Current();
    dialog->SetLabel(language.GetText(TextId::SaveChangesTitle));
    // A placeholder, not a format: the text comes from a file anyone may edit.
    wxString question = language.GetText(TextId::SaveChangesQuestion);
    question.Replace("{name}", configName);
    SetText(FindNamedControl<wxStaticText>(dialog, "m_staticTextQuestion"), question);
    SetText(FindNamedControl<wxButton>(dialog, "m_buttonSave"),
            language.GetText(TextId::SaveChangesSave));
    SetText(FindNamedControl<wxButton>(dialog, "m_buttonDontSave"),
            language.GetText(TextId::SaveChangesDontSave));
    SetText(FindNamedControl<wxButton>(dialog, "m_buttonCancel"),
            language.GetText(TextId::SaveChangesCancel));
    // The buttons and the question take the room their texts need.
    ForgetBestSizes(dialog);
    if (wxSizer* sizer = dialog->GetSizer())
        sizer->SetSizeHints(dialog);
    dialog->Layout();
}
