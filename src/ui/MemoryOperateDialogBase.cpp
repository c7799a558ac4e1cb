// Layout only: the memory operate dialog's controls and the connection of
// their events to the virtual handlers.

#include "MemoryOperateDialogBase.h"

#include <wx/persist.h>
#include <wx/persist/toplevel.h>

namespace {

// Pixels of space round the labels, fields and buttons; the sizers that hold them are added
// without any.
constexpr int kBorder = 5;

// `name` becomes the control's window name, by which wxWidgets can look it up; it is not shown to
// the user.
wxStaticText* NewLabel(wxWindow* parent, const wxString& text, const wxString& name)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, name);
}

} // namespace

// Builds the controls first, then settles size and position, and connects the handlers last. The
// window name passed to wxDialog is also the key the geometry is saved under, so renaming it loses
// the position users have stored.
MemoryOperateDialogBase::MemoryOperateDialogBase(wxWindow* parent, wxWindowID id,
                                                 const wxString& title, const wxPoint& pos,
                                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "MemoryOperateDialogBase")
{
    SetMinClientSize(wxSize(270, 170));
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Labels in one column, the "0x" and its field in the other, so that both
    // fields line up.
    auto* fields = new wxFlexGridSizer(2, 2, 0, 0);
    // Extra width goes to the fields alone; the label column keeps its natural width.
    fields->AddGrowableCol(1);
    fields->SetFlexibleDirection(wxBOTH);

    m_staticTextAddress = NewLabel(this, _("Address:"), "m_staticTextAddress");
    fields->Add(m_staticTextAddress, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
    // The "0x" is a label beside the field, so the field's value holds only what was typed or
    // chosen.
    m_staticTextAddressPrefix = NewLabel(this, "0x", "m_staticTextAddressPrefix");
    addressRow->Add(m_staticTextAddressPrefix, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Without wxTE_PROCESS_ENTER the combo box sends no wxEVT_TEXT_ENTER, and OnAddressEnter would
    // not run.
    m_comboBoxAddress =
        new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "m_comboBoxAddress");
    m_comboBoxAddress->SetHint(wxEmptyString);
    addressRow->Add(m_comboBoxAddress, 1, wxEXPAND | wxALL, kBorder);
    fields->Add(addressRow, 1, wxEXPAND, 0);

    m_staticTextData = NewLabel(this, _("Data:"), "m_staticTextData");
    fields->Add(m_staticTextData, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* dataRow = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextDataPrefix = NewLabel(this, "0x", "m_staticTextDataPrefix");
    dataRow->Add(m_staticTextDataPrefix, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_textCtrlData = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    0, wxDefaultValidator, "m_textCtrlData");
    m_textCtrlData->SetHint(wxEmptyString);
    dataRow->Add(m_textCtrlData, 1, wxEXPAND | wxALL, kBorder);
    fields->Add(dataRow, 1, wxEXPAND, 0);
    column->Add(fields, 1, wxEXPAND, 0);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_buttonRead = new wxButton(this, wxID_ANY, _("Read"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "m_buttonRead");
    buttonRow->Add(m_buttonRead, 1, wxALL, kBorder);
    m_buttonWrite = new wxButton(this, wxID_ANY, _("Write"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "m_buttonWrite");
    buttonRow->Add(m_buttonWrite, 1, wxALL, kBorder);
    // Proportion 0 keeps the buttons at their own height while the fields above take what a taller
    // dialog adds.
    column->Add(buttonRow, 0, wxEXPAND, 0);

    SetSizer(column);
    if (size == wxDefaultSize)
        SetSize(ConvertDialogToPixels(wxSize(270, 170)));
    Layout();
    column->Fit(this);
    // Centring depends on the final size, so it follows the fit; the restore comes after both, so
    // that stored geometry wins over them.
    Centre(wxBOTH);
    // The last position and size come back from the user's previous opening.
    wxPersistenceManager::Get().RegisterAndRestore(this);

    ConnectHandlers(true);
}

MemoryOperateDialogBase::~MemoryOperateDialogBase()
{
    // The child controls still exist here, as wxWindow's destructor deletes them later, so their
    // pointers can be used for unbinding.
    ConnectHandlers(false);
}

// The pointers name this class's virtual methods, yet a call through them reaches the override in
// the derived dialog. Unbind needs the same event, method and object as Bind, so a handler added
// to one branch belongs in the other too.
void MemoryOperateDialogBase::ConnectHandlers(bool connect)
{
    using D = MemoryOperateDialogBase;
    if (connect) {
        m_comboBoxAddress->Bind(wxEVT_COMBOBOX, &D::OnAddressSelected, this);
        m_comboBoxAddress->Bind(wxEVT_TEXT_ENTER, &D::OnAddressEnter, this);
        // SetValue also raises wxEVT_TEXT, so a finished read that fills the field runs OnDataText
        // just as typing does.
        m_textCtrlData->Bind(wxEVT_TEXT, &D::OnDataText, this);
        m_buttonRead->Bind(wxEVT_BUTTON, &D::OnReadClicked, this);
        m_buttonWrite->Bind(wxEVT_BUTTON, &D::OnWriteClicked, this);
    } else {
        m_comboBoxAddress->Unbind(wxEVT_COMBOBOX, &D::OnAddressSelected, this);
        m_comboBoxAddress->Unbind(wxEVT_TEXT_ENTER, &D::OnAddressEnter, this);
        m_textCtrlData->Unbind(wxEVT_TEXT, &D::OnDataText, this);
        m_buttonRead->Unbind(wxEVT_BUTTON, &D::OnReadClicked, this);
        m_buttonWrite->Unbind(wxEVT_BUTTON, &D::OnWriteClicked, this);
    }
}
