// Layout only: the confirm dialog's controls and the connection of their
// events to the virtual handlers.

#include "ConfirmMessageDialogBase.h"

#include <wx/intl.h>
#include <wx/persist.h>
#include <wx/persist/toplevel.h>

namespace {

constexpr int kBorder = 5;

} // namespace

ConfirmMessageDialogBase::ConfirmMessageDialogBase(wxWindow* parent, wxWindowID id,
                                                   const wxString& title, const wxPoint& pos,
                                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "ConfirmMessageDialogBase")
{
    // These are plain pixels, a floor for later resizing; the 300 x 120 further down is in dialog
    // units, which grow with the dialog's font.
    SetMinClientSize(wxSize(300, 120));
    auto* column = new wxBoxSizer(wxVERTICAL);

    m_staticTextMessage = new wxStaticText(this, wxID_ANY, _("Message"), wxDefaultPosition,
                                           wxDefaultSize, 0, "m_staticTextMessage");
    column->Add(m_staticTextMessage, 0, wxEXPAND | wxALL, kBorder);

    auto* inputRow = new wxBoxSizer(wxHORIZONTAL);
    // wxTE_PROCESS_ENTER is what makes the field send wxEVT_TEXT_ENTER; without it OnInputEnter
    // would never run.
    m_textCtrlInput =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "m_textCtrlInput");
    inputRow->Add(m_textCtrlInput, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // At 25 x 25 the theme's usual padding would leave no room for the dots.
    m_buttonBrowse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxSize(25, 25),
                                  wxBU_EXACTFIT, wxDefaultValidator, "m_buttonBrowse");
    inputRow->Add(m_buttonBrowse, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(inputRow, 0, wxEXPAND, 0);

    // Takes all spare height, so the buttons stay at the bottom edge when the user makes the
    // dialog taller.
    column->AddStretchSpacer(1);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer(1);
    m_buttonOK = new wxButton(this, wxID_OK, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "m_buttonOK");
    buttonRow->Add(m_buttonOK, 0, wxALL, kBorder);
    // The stock id wxID_CANCEL also lets Esc work this button, so the key ends up in OnCancel as a
    // click does.
    m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "m_buttonCancel");
    buttonRow->Add(m_buttonCancel, 0, wxALL, kBorder);
    column->Add(buttonRow, 0, wxEXPAND, 0);

    SetSizer(column);
    if (size == wxDefaultSize)
        SetSize(ConvertDialogToPixels(wxSize(300, 120)));
    Layout();
    // Sizes the dialog to what its sizer needs while the prompt still reads "Message"; a longer
    // prompt set later is not measured here.
    Fit();
    // Has to come before the restore below, or it would move a dialog that was just put back at
    // its saved position. That saved geometry is filed under the window name given to wxDialog
    // above.
    Centre(wxBOTH);
    // The last position and size come back from the user's previous opening.
    wxPersistenceManager::Get().RegisterAndRestore(this);

    ConnectHandlers(true);
}

ConfirmMessageDialogBase::~ConfirmMessageDialogBase()
{
    // The child controls are deleted only after this body, by the window's own destructor, so the
    // pointers still hold and nothing the controls send while going down reaches a handler.
    ConnectHandlers(false);
}

void ConfirmMessageDialogBase::ConnectHandlers(bool connect)
{
    using D = ConfirmMessageDialogBase;
    // Unbind finds a connection only by the same event type, method and receiver as Bind, so both
    // directions share this one helper and cannot drift apart. The methods are virtual, so an
    // override in the derived dialog is what runs.
    const auto wire = [&](wxWindow* source, const wxEventTypeTag<wxCommandEvent>& type,
                          void (D::*handler)(wxCommandEvent&)) {
        if (connect)
            source->Bind(type, handler, this);
        else
            source->Unbind(type, handler, this);
    };
    wire(m_textCtrlInput, wxEVT_TEXT_ENTER, &D::OnInputEnter);
    wire(m_buttonBrowse, wxEVT_BUTTON, &D::OnBrowse);
    wire(m_buttonOK, wxEVT_BUTTON, &D::OnOk);
    wire(m_buttonCancel, wxEVT_BUTTON, &D::OnCancel);
}
