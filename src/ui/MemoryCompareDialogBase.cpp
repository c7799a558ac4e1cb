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
// The grids' height at the first opening: enough rows to compare by eye.
constexpr int kRowsShown = 16;
// The size the dialog is made with. It never shows: the fit or the user's
// last size replaces it before the dialog is shown. Without one the toolkit
// asks the display for its work area, a round trip, to choose a default.
const wxSize kFirstSize(600, 400);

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
    : wxDialog(parent, id, title, pos, size.IsFullySpecified() ? size : kFirstSize, style,
               "MemoryCompareDialogBase")
{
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

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND, 0);
    column->Add(CreateDifferenceRow(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    SetSizer(column);
    // The fit waits for the grids' own label and column sizes, and is not
    // needed when the user's geometry comes back: every size and move before
    // the dialog shows is a round trip to the display.
    ApplyMinimumSizes();
    // The last position and size come back from the user's previous opening.
    m_geometryRestored = wxPersistenceManager::Get().RegisterAndRestore(this);

    ConnectHandlers(true);
    AnswerCursorQueries(this);
}

// When the pointer enters a window, the toolkit asks it which cursor to show;
// unanswered, the question goes up to each parent in turn, and finding where
// the pointer is on each is a round trip to the display. A dialog appearing
// under the pointer has its windows entered over and over while it opens.
// Each window of the dialog answers with the cursor it has, which is what it
// shows anyway. A cell's editor is made later and keeps its own text cursor
// only while its question goes up unanswered, so nothing answers then.
void MemoryCompareDialogBase::AnswerCursorQueries(wxWindow* window)
{
    window->Bind(wxEVT_SET_CURSOR, [this, window](wxSetCursorEvent& event) {
        if (m_gridLocal->IsCellEditControlShown() || m_gridMemory->IsCellEditControlShown())
            event.Skip();
        else
            event.SetCursor(window->GetCursor());
    });
    for (wxWindow* child : window->GetChildren())
        AnswerCursorQueries(child);
}

wxSizer* MemoryCompareDialogBase::CreateDifferenceRow()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_buttonPreviousDifference =
        new wxButton(this, wxID_ANY, _("Previous Difference"), wxDefaultPosition, wxDefaultSize, 0,
                     wxDefaultValidator, "m_buttonPreviousDifference");
    row->Add(m_buttonPreviousDifference, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_buttonNextDifference =
        new wxButton(this, wxID_ANY, _("Next Difference"), wxDefaultPosition, wxDefaultSize, 0,
                     wxDefaultValidator, "m_buttonNextDifference");
    row->Add(m_buttonNextDifference, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->AddStretchSpacer(1);
    m_staticTextDifferences = new wxStaticText(this, wxID_ANY, _("Differences:"), wxDefaultPosition,
                                               wxDefaultSize, 0, "m_staticTextDifferences");
    row->Add(m_staticTextDifferences, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_staticTextDifferenceCount = new wxStaticText(this, wxID_ANY, "--", wxDefaultPosition,
                                                   wxDefaultSize, 0, "m_staticTextDifferenceCount");
    row->Add(m_staticTextDifferenceCount, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

void MemoryCompareDialogBase::FitGridsWithinScreen()
{
    // Each grid asks for its row labels and all sixteen columns, and for the
    // vertical scroll bar a long image brings, so no column hides behind it.
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    for (wxGrid* grid : {m_gridLocal, m_gridMemory}) {
        int width = grid->GetRowLabelSize() + scrollBar + 4;
        for (int col = 0; col < grid->GetNumberCols(); ++col)
            width += grid->GetColSize(col);
        const int rowHeight = std::max(grid->GetDefaultRowSize(),
                                       grid->GetNumberRows() > 0 ? grid->GetRowSize(0) : 0);
        const int height = grid->GetColLabelSize() + rowHeight * kRowsShown + scrollBar + 4;
        grid->SetMinSize(wxSize(width, height));
    }
    GetSizer()->SetSizeHints(this);
    SetMinClientSize(wxSize(600, 400));
    Fit();
    // Two grids of sixteen columns may be wider than a small screen; then the
    // grids scroll, the dialog must not reach past the screen.
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    wxRect bounds(GetPosition(), GetSize());
    bounds.SetWidth(std::min(bounds.GetWidth(), area.GetWidth()));
    bounds.SetHeight(std::min(bounds.GetHeight(), area.GetHeight()));
    ApplyMinimumSizes();
    SetSize(bounds.GetSize());
    Centre(wxBOTH);
    bounds.SetPosition(GetPosition());
    bounds.SetX(std::clamp(bounds.GetX(), area.GetLeft(), area.GetRight() + 1 - bounds.GetWidth()));
    bounds.SetY(
        std::clamp(bounds.GetY(), area.GetTop(), area.GetBottom() + 1 - bounds.GetHeight()));
    Move(bounds.GetPosition());
    Layout();
    // GTK shrinks a dialog to its minimum when it is first shown; once it is
    // on screen it takes the last fitted size again, unless the user's own
    // geometry came back.
    const bool posted = m_fittedBounds.has_value();
    m_fittedBounds = bounds;
    if (!posted) {
        CallAfter([this] {
            if (!m_geometryRestored && GetSize() != m_fittedBounds->GetSize())
                SetSize(*m_fittedBounds);
        });
    }
}

void MemoryCompareDialogBase::ApplyMinimumSizes()
{
    // The grids may shrink below all their columns: they scroll.
    for (wxGrid* grid : {m_gridLocal, m_gridMemory})
        grid->SetMinSize(wxSize(kColumnWidth * 4, kColumnWidth * 4));
    SetMinSize(wxDefaultSize);
    SetMinClientSize(wxSize(600, 400));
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
        m_buttonPreviousDifference->Bind(wxEVT_BUTTON, &D::OnPreviousDifference, this);
        m_buttonNextDifference->Bind(wxEVT_BUTTON, &D::OnNextDifference, this);
    } else {
        m_buttonPreviousDifference->Unbind(wxEVT_BUTTON, &D::OnPreviousDifference, this);
        m_buttonNextDifference->Unbind(wxEVT_BUTTON, &D::OnNextDifference, this);
        m_buttonSelectLocalFile->Unbind(wxEVT_BUTTON, &D::OnSelectLocalFile, this);
        m_choiceMemory->Unbind(wxEVT_CHOICE, &D::OnMemoryChoice, this);
    }
}
