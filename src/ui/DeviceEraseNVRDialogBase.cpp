// Layout only: the sector erase dialog's controls and the connection of their
// events to the virtual handlers.

#include "DeviceEraseNVRDialogBase.h"

#include <wx/persist.h>
#include <wx/persist/toplevel.h>

namespace {

constexpr int kBorder = 5;

} // namespace

DeviceEraseNVRDialogBase::DeviceEraseNVRDialogBase(wxWindow* parent, wxWindowID id,
                                                   const wxString& title, const wxPoint& pos,
                                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "DeviceEraseNVRDialogBase")
{
    SetMinClientSize(wxSize(300, 120));
    auto* column = new wxBoxSizer(wxVERTICAL);

    // wxPG_BOLD_MODIFIED shows a row in bold once the user has changed it, which marks the sectors
    // touched in this opening.
    m_propertyGridSectors = new wxPropertyGridManager(
        this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxPGMAN_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER,
        "wxPropertyGridManager");
    // DeviceEraseNVRDialog appends its sectors to page 0 as soon as this constructor is done, so
    // the page has to be made here.
    wxPropertyGridPage* page = m_propertyGridSectors->AddPage(wxEmptyString, wxNullBitmap);
    // An ordinary property used as a heading: its label and value title the two columns. It stays
    // on top because the sector rows are appended after it.
    m_propertySectorHeading =
        page->Append(new wxStringProperty(_("Sector Name"), wxPG_LABEL, _("Sector Address")));
    m_propertyGridSectors->SetPropertyHelpString(m_propertySectorHeading, wxEmptyString);
    m_propertyGridSectors->SetPropertyEditor(m_propertySectorHeading, wxPGEditor_TextCtrl);
    // The proportion of 1 gives the grid all spare height; the button row below keeps its own.
    column->Add(m_propertyGridSectors, 1, wxEXPAND | wxALL, kBorder);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer(1);
    m_buttonOK = new wxButton(this, wxID_OK, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "m_buttonOK");
    buttonRow->Add(m_buttonOK, 0, wxALL, kBorder);
    m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "m_buttonCancel");
    buttonRow->Add(m_buttonCancel, 0, wxALL, kBorder);
    column->Add(buttonRow, 0, wxEXPAND, 0);

    SetSizer(column);
    // Nothing fits the dialog to its contents afterwards, so this size holds unless a saved one
    // replaces it.
    if (size == wxDefaultSize)
        SetSize(ConvertDialogToPixels(wxSize(300, 120)));
    Layout();
    // Comes before the restore, which would otherwise lose its saved position to the centring.
    Centre(wxBOTH);
    // The last position and size come back from the user's previous opening.
    wxPersistenceManager::Get().RegisterAndRestore(this);

    // The sector rows are still to be added, but appending a property from code raises no
    // wxEVT_PG_CHANGED, so filling the grid does not call OnSectorChanged.
    ConnectHandlers(true);
}

DeviceEraseNVRDialogBase::~DeviceEraseNVRDialogBase()
{
    // Done while the grid and buttons still exist; the window's own destructor deletes them after
    // this body.
    ConnectHandlers(false);
}

void DeviceEraseNVRDialogBase::ConnectHandlers(bool connect)
{
    using D = DeviceEraseNVRDialogBase;
    // The grid's handler takes another event class than the buttons', so each pair is written out.
    // A connection added to one branch needs its exact match in the other, since Unbind compares
    // type, method and receiver.
    if (connect) {
        m_propertyGridSectors->Bind(wxEVT_PG_CHANGED, &D::OnSectorChanged, this);
        m_buttonOK->Bind(wxEVT_BUTTON, &D::OnOk, this);
        m_buttonCancel->Bind(wxEVT_BUTTON, &D::OnCancel, this);
    } else {
        m_propertyGridSectors->Unbind(wxEVT_PG_CHANGED, &D::OnSectorChanged, this);
        m_buttonOK->Unbind(wxEVT_BUTTON, &D::OnOk, this);
        m_buttonCancel->Unbind(wxEVT_BUTTON, &D::OnCancel, this);
    }
}
