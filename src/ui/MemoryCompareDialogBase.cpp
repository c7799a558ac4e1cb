// Layout only: the memory compare dialog's controls and the connection of
// their events to the virtual handlers.

#include "MemoryCompareDialogBase.h"

#include <wx/display.h>
#include <wx/persist.h>
#include <wx/persist/toplevel.h>
#include <wx/settings.h>
#include <wx/statbox.h>

#include <algorithm>

namespace {

constexpr int kBorder = 5;
constexpr int kColumns = 16;
constexpr int kColumnWidth = 30;

wxGrid* NewByteGrid(wxWindow* parent, const wxString& name, const wxString& firstRowLabel,
                    const char* columnLabelFormat)
{
    auto* grid =
        new wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, name);
    grid->CreateGrid(1, kColumns);
    grid->EnableEditing(true);
    grid->SetRowLabelValue(0, firstRowLabel);
    for (int col = 0; col < kColumns; ++col) {
        grid->SetColSize(col, kColumnWidth);
        grid->SetColLabelValue(col, wxString::Format(columnLabelFormat, col));
    }
    return grid;
}

} // namespace

MemoryCompareDialogBase::MemoryCompareDialogBase(wxWindow* parent, wxWindowID id,
                                                 const wxString& title, const wxPoint& pos,
                                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "MemoryCompareDialogBase")
{
    SetMinClientSize(wxSize(600, 400));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    auto* local = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxEmptyString), wxVERTICAL);
    auto* localHead = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextLocalFile =
        new wxStaticText(local->GetStaticBox(), wxID_ANY, _("Local File:"), wxDefaultPosition,
                         wxDefaultSize, 0, "m_staticTextLocalFile");
    localHead->Add(m_staticTextLocalFile, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_buttonSelectLocalFile =
        new wxButton(local->GetStaticBox(), wxID_ANY, "...", wxDefaultPosition, wxSize(24, 24),
                     wxBU_EXACTFIT, wxDefaultValidator, "m_buttonSelectLocalFile");
    localHead->Add(m_buttonSelectLocalFile, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_staticTextLocalPath =
        new wxStaticText(local->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                         wxDefaultSize, 0, "m_staticTextLocalPath");
    m_staticTextLocalPath->SetMinSize(wxSize(50, -1));
    localHead->Add(m_staticTextLocalPath, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    local->Add(localHead, 0, wxEXPAND, 0);
    m_gridLocal = NewByteGrid(local->GetStaticBox(), "m_gridLocal", "0x000000000", "%X");
    local->Add(m_gridLocal, 1, wxEXPAND | wxALL, kBorder);
    row->Add(local, 1, wxEXPAND | wxALL, kBorder);

    auto* memory = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxEmptyString), wxVERTICAL);
    auto* memoryHead = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextMemoryData =
        new wxStaticText(memory->GetStaticBox(), wxID_ANY, _("Memory Data:"), wxDefaultPosition,
                         wxDefaultSize, 0, "m_staticTextMemoryData");
    memoryHead->Add(m_staticTextMemoryData, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    const wxString memories[] = {_("Flash"), _("EEPROM")};
    m_choiceMemory =
        new wxChoice(memory->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 2,
                     memories, 0, wxDefaultValidator, "m_choiceMemory");
    m_choiceMemory->SetSelection(0);
    memoryHead->Add(m_choiceMemory, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    memory->Add(memoryHead, 0, wxEXPAND, 0);
    m_gridMemory = NewByteGrid(memory->GetStaticBox(), "m_gridMemory", "0x00000000", "%02X");
    memory->Add(m_gridMemory, 1, wxEXPAND | wxALL, kBorder);
    row->Add(memory, 1, wxEXPAND | wxALL, kBorder);

    SetSizer(row);
    Layout();
    row->Fit(this);
    // Two grids of sixteen columns are wider than a small screen; the grids
    // scroll, the dialog must not reach past the screen.
    const int display = wxDisplay::GetFromWindow(parent ? parent : this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    wxRect bounds(GetPosition(), GetSize());
    bounds.SetWidth(std::min(bounds.GetWidth(), area.GetWidth()));
    bounds.SetHeight(std::min(bounds.GetHeight(), area.GetHeight()));
    SetSize(bounds.GetSize());
    Centre(wxBOTH);
    bounds.SetPosition(GetPosition());
    bounds.SetX(std::clamp(bounds.GetX(), area.GetLeft(), area.GetRight() + 1 - bounds.GetWidth()));
    bounds.SetY(
        std::clamp(bounds.GetY(), area.GetTop(), area.GetBottom() + 1 - bounds.GetHeight()));
    Move(bounds.GetPosition());
    // From here on the grids may shrink below all their columns: they scroll.
    for (wxGrid* grid : {m_gridLocal, m_gridMemory})
        grid->SetMinSize(wxSize(kColumnWidth * 4, kColumnWidth * 4));
    // The last position and size come back from the user's previous opening.
    wxPersistenceManager::Get().RegisterAndRestore(this);

    ConnectHandlers(true);
}

MemoryCompareDialogBase::~MemoryCompareDialogBase()
{
    ConnectHandlers(false);
}

void MemoryCompareDialogBase::ConnectHandlers(bool connect)
{
    using D = MemoryCompareDialogBase;
    if (connect) {
        m_buttonSelectLocalFile->Bind(wxEVT_BUTTON, &D::OnSelectLocalFile, this);
        m_choiceMemory->Bind(wxEVT_CHOICE, &D::OnMemoryChoice, this);
    } else {
        m_buttonSelectLocalFile->Unbind(wxEVT_BUTTON, &D::OnSelectLocalFile, this);
        m_choiceMemory->Unbind(wxEVT_CHOICE, &D::OnMemoryChoice, this);
    }
}
