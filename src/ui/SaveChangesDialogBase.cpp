// Layout only: the controls of the save-changes question and their handlers.

#include "SaveChangesDialogBase.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

SaveChangesDialogBase::SaveChangesDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "SaveChangesDialogBase")
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* questionRow = new wxBoxSizer(wxHORIZONTAL);
    m_bitmapQuestion = new wxStaticBitmap(
        this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    questionRow->Add(m_bitmapQuestion, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    m_staticTextQuestion = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                            wxDefaultSize, 0, "m_staticTextQuestion");
    // At least 280 pixels wide, so a short name does not shrink the dialog; -1 leaves the height
    // to the text.
    m_staticTextQuestion->SetMinSize(wxSize(280, -1));
    questionRow->Add(m_staticTextQuestion, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    column->Add(questionRow, 1, wxEXPAND);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // The order of creation is the tab order: Save, Don't Save, Cancel. The row below shows them
    // in another order, which does not change the way the keyboard takes.
    m_buttonSave = new wxButton(this, wxID_SAVE, _("Save"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "m_buttonSave");
    m_buttonDontSave = new wxButton(this, wxID_NO, _("Don't Save"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "m_buttonDontSave");
    m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "m_buttonCancel");
    buttonRow->Add(m_buttonDontSave, 0, wxALL, 5);
    // The spacer takes the spare width, keeping Don't Save at the left edge, away from Cancel and
    // Save at the right.
    buttonRow->AddStretchSpacer();
    buttonRow->Add(m_buttonCancel, 0, wxALL, 5);
    buttonRow->Add(m_buttonSave, 0, wxALL, 5);
    column->Add(buttonRow, 0, wxEXPAND | wxALL, 5);

    // The window owns the sizer from here on, and the controls as their parent, so nothing is
    // deleted by hand.
    SetSizerAndFit(column);
    Centre(wxBOTH);

    // The handlers are virtual: a click reaches the derived class's override although the base
    // class's method is named here. By the time a click can arrive, the derived object is fully
    // built.
    m_buttonSave->Bind(wxEVT_BUTTON, &SaveChangesDialogBase::OnSave, this);
    m_buttonDontSave->Bind(wxEVT_BUTTON, &SaveChangesDialogBase::OnDontSave, this);
    m_buttonCancel->Bind(wxEVT_BUTTON, &SaveChangesDialogBase::OnCancel, this);
}

SaveChangesDialogBase::~SaveChangesDialogBase() = default;
