#include "MemoryCompareDialog.h"

#include "AppFileFactory.h"
#include "CompareByteRenderer.h"
#include "CompareGridTable.h"
#include "CompareRebase.h"
#include "TextLayoutCache.h"
#include "rows/ImageFormats.h"
#include "rows/ImageStatus.h"
#include "rows/ProgramFile.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

// Room around a cell's or label's text.
constexpr int kTextPadding = 12;

// The first row a line scroll brought into view last time, one per handler.
// They outlive the dialog, so reopening it scrolls as the last one did.
int s_localLineUpRow = 0;
int s_localLineDownRow = 0;
int s_memoryLineUpRow = 0;
int s_memoryLineDownRow = 0;

// The widest row label's text, "0x000000000", measured in the label font
// once for the program's run, as the byte texts are: each measuring makes a
// device context on the grid.
int RowLabelTextWidth(wxGrid& grid)
{
    struct Measured {
        wxFont font;
        int width = 0;
    };
    // Never destroyed: a font must not outlive the toolkit.
    static auto* measured = new Measured;
    const wxFont font = grid.GetLabelFont();
    if (measured->width == 0 || !TextLayoutCache::SameFont(font, measured->font)) {
        // Row labels are drawn in the label font, bold on most themes.
        wxClientDC dc(&grid);
        dc.SetFont(font);
        measured->font = font;
        measured->width = dc.GetTextExtent("0x000000000").x;
    }
    return measured->width;
}

void ShowRefusalInMessageBox(const wxString& text)
{
    wxMessageBox(text, wxGetTranslation("Error"), wxOK | wxICON_ERROR);
}

} // namespace

MemoryCompareDialog::MemoryCompareDialog(wxWindow* parent, const SharedRows& flashRows,
                                         const SharedRows& eepromRows, bool flashReadFromTarget,
                                         FileChooserFunction chooseFile,
                                         ReportFunction reportRefusal)
    : MemoryCompareDialogBase(parent), m_flashRows(flashRows), m_eepromRows(eepromRows),
      m_flashReadFromTarget(flashReadFromTarget),
      m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooserFunction(ChooseFileWithDialog)),
      m_reportRefusal(reportRefusal ? std::move(reportRefusal)
                                    : ReportFunction(ShowRefusalInMessageBox)),
      m_results(std::make_shared<CompareResults>())
{
    // The grids start as the layout made them: one row under its label.
    m_localTable = new CompareGridTable(m_gridLocal->GetRowLabelValue(0), "%X", m_results);
    m_gridLocal->SetTable(m_localTable, true, wxGrid::wxGridSelectCells);
    m_memoryTable = new CompareGridTable(m_gridMemory->GetRowLabelValue(0), "%02X", m_results);
    m_gridMemory->SetTable(m_memoryTable, true, wxGrid::wxGridSelectCells);
    // One renderer for both grids: the sizes of the byte texts it measured
    // for one serve the other.
    auto* byteRenderer = new CompareByteRenderer;
    // Labels and cells as wide as their texts, so both grids fit side by
    // side on an ordinary screen.
    for (wxGrid* grid : {m_gridLocal, m_gridMemory}) {
        grid->SetRowLabelSize(RowLabelTextWidth(*grid) + kTextPadding);
        grid->SetDefaultCellAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
        // Every cell of the grids is a string cell. Each grid keeps a
        // reference to the renderer.
        byteRenderer->IncRef();
        grid->RegisterDataType(wxGRID_VALUE_STRING, byteRenderer, new wxGridCellTextEditor);
    }
    byteRenderer->DecRef();

    FillGrid(*m_gridMemory, *m_memoryTable, IsFlashChosen() ? m_flashRows : m_eepromRows);
    FillGrid(*m_gridLocal, *m_localTable, m_localRows);
    if (!m_geometryRestored)
        FitGridsWithinScreen();
    ShowDifferenceState();

    using D = MemoryCompareDialog;
    m_gridLocal->Bind(wxEVT_SCROLLWIN_LINEUP, &D::OnLocalLineUp, this);
    m_gridLocal->Bind(wxEVT_SCROLLWIN_LINEDOWN, &D::OnLocalLineDown, this);
    m_gridMemory->Bind(wxEVT_SCROLLWIN_LINEUP, &D::OnMemoryLineUp, this);
    m_gridMemory->Bind(wxEVT_SCROLLWIN_LINEDOWN, &D::OnMemoryLineDown, this);
    m_gridLocal->Bind(wxEVT_GRID_SELECT_CELL, &D::OnCellSelected, this);
    m_gridMemory->Bind(wxEVT_GRID_SELECT_CELL, &D::OnCellSelected, this);
    Bind(wxEVT_CHAR_HOOK, &D::OnCharHook, this);
}

bool MemoryCompareDialog::IsFlashChosen() const
{
    return m_choiceMemory->GetStringSelection() == "Flash";
}

void MemoryCompareDialog::FillGrid(wxGrid& grid, CompareGridTable& table, const SharedRows& lines)
{
    grid.BeginBatch();
    table.Fill(lines);
    const int width =
        std::max(grid.GetTextExtent("FF").x, grid.GetTextExtent("0F").x) + kTextPadding;
    for (int col = 0; col < RowGridTable::kColumns; ++col)
        grid.SetColSize(col, width);
    grid.EndBatch();
}

void MemoryCompareDialog::OnSelectLocalFile(wxCommandEvent&)
{
    FileChoice choice;
    choice.parent = this;
    choice.title = "Select Target File";
    choice.wildcard = ImageChooserFilter();
    choice.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString path = m_chooseFile(choice);
    if (path.empty())
        return;
    m_staticTextLocalPath->SetLabel(path);

    std::shared_ptr<ProgramFile> file =
        AppFileFactory::GetInstance().GetFileAs<ProgramFile>(COMPARE_FILE, path);
    if (!file || !file->IsOk())
        return;
    // Half an image compared against the device would show differences that
    // are not there, or hide ones that are.
    const wxString status = file->GetStatusText();
    if (status != ImageStatus::kSuccess) {
        wxString text =
            "Failed to load compare file \"" + path + "\". " + ImageStatusReason(status);
        if (!file->GetErrorDetail().empty())
            text += "\n" + file->GetErrorDetail();
        m_reportRefusal(text);
        return;
    }
    m_localRows = file->GetRows();
    if (IsFlashChosen() && m_flashReadFromTarget)
        m_localRows = RebaseOntoRows(m_localRows, m_flashRows);
    FillGrid(*m_gridLocal, *m_localTable, m_localRows);
    CompareNow();
}

void MemoryCompareDialog::OnMemoryChoice(wxCommandEvent&)
{
    FillGrid(*m_gridMemory, *m_memoryTable, IsFlashChosen() ? m_flashRows : m_eepromRows);
    CompareNow();
}

void MemoryCompareDialog::CompareNow()
{
    const int localRows = m_gridLocal->GetNumberRows();
    const int memoryRows = m_gridMemory->GetNumberRows();
    if (localRows == 0 || memoryRows == 0)
        return;
    m_results->Record(m_localTable->Shown(), m_memoryTable->Shown(),
                      static_cast<size_t>(std::min(localRows, memoryRows)));
    m_compared = true;
    m_stepFrom.reset();
    ShowDifferenceState();
    for (wxGrid* grid : {m_gridLocal, m_gridMemory}) {
        // The grid keeps the attribute of the cell it last asked about; that
        // one must be asked again too.
        (void)grid->GetCellTextColour(0, 0);
        grid->RefreshAttr(0, 0);
        grid->ForceRefresh();
    }
    // Painted with the toolkit's next frame; waiting for the display here
    // would only hold the colours back.
    Refresh();
}

void MemoryCompareDialog::ShowDifferenceState()
{
    m_staticTextDifferenceCount->SetLabel(
        m_compared ? wxString::Format("%zu", m_results->DifferenceCount()) : wxString("--"));
    m_buttonNextDifference->Enable(m_results->NextDifference(m_stepFrom).has_value());
    m_buttonPreviousDifference->Enable(m_results->PreviousDifference(m_stepFrom).has_value());
    m_staticTextDifferenceCount->GetContainingSizer()->Layout();
}

void MemoryCompareDialog::OnNextDifference(wxCommandEvent&)
{
    if (const auto cell = m_results->NextDifference(m_stepFrom))
        GoToDifference(*cell);
}

void MemoryCompareDialog::OnPreviousDifference(wxCommandEvent&)
{
    if (const auto cell = m_results->PreviousDifference(m_stepFrom))
        GoToDifference(*cell);
}

void MemoryCompareDialog::GoToDifference(size_t cell)
{
    const int row = static_cast<int>(cell / RowGridTable::kColumns);
    const int col = static_cast<int>(cell % RowGridTable::kColumns);
    wxGrid* shown = nullptr;
    for (wxGrid* grid : {m_gridMemory, m_gridLocal}) {
        if (row >= grid->GetNumberRows())
            continue;
        grid->SetGridCursor(row, col);
        grid->SelectBlock(row, col, row, col);
        // The second grid stands where the first does, so the two bytes are
        // side by side; rows of both grids are of one height.
        if (shown)
            grid->Scroll(-1, shown->GetViewStart().y);
        else
            shown = grid;
        grid->MakeCellVisible(row, col);
    }
    // After the cursors moved: their selection events name this cell too.
    m_stepFrom = cell;
    ShowDifferenceState();
}

void MemoryCompareDialog::OnCellSelected(wxGridEvent& event)
{
    event.Skip();
    if (event.GetRow() < 0 || event.GetCol() < 0)
        return;
    m_stepFrom = static_cast<size_t>(event.GetRow()) * RowGridTable::kColumns +
                 static_cast<size_t>(event.GetCol());
    ShowDifferenceState();
}

void MemoryCompareDialog::OnCharHook(wxKeyEvent& event)
{
    const bool editing =
        m_gridLocal->IsCellEditControlShown() || m_gridMemory->IsCellEditControlShown();
    if (event.GetKeyCode() == WXK_ESCAPE && !editing) {
        if (IsModal()) {
            EndModal(wxID_CANCEL);
        } else {
            SetReturnCode(wxID_CANCEL);
            Hide();
        }
        return;
    }
    event.Skip();
}

void MemoryCompareDialog::OnLocalLineUp(wxScrollWinEvent& event)
{
    event.Skip();
    MirrorScroll(*m_gridLocal, *m_gridMemory, s_localLineUpRow, true);
}

void MemoryCompareDialog::OnLocalLineDown(wxScrollWinEvent& event)
{
    event.Skip();
    MirrorScroll(*m_gridLocal, *m_gridMemory, s_localLineDownRow, false);
}

void MemoryCompareDialog::OnMemoryLineUp(wxScrollWinEvent& event)
{
    event.Skip();
    MirrorScroll(*m_gridMemory, *m_gridLocal, s_memoryLineUpRow, true);
}

void MemoryCompareDialog::OnMemoryLineDown(wxScrollWinEvent& event)
{
    event.Skip();
    MirrorScroll(*m_gridMemory, *m_gridLocal, s_memoryLineDownRow, false);
}

// Runs before the scrolled grid moves: its position is the one it leaves.
void MemoryCompareDialog::MirrorScroll(wxGrid& scrolled, wxGrid& other, int& rememberedRow,
                                       bool lineUp)
{
    const int range = scrolled.GetScrollRange(wxVERTICAL);
    const int position = scrolled.GetScrollPos(wxVERTICAL);
    if (range <= 0)
        return;
    if (position == 0) {
        int row = 0;
        while (row < range && row < scrolled.GetNumberRows() && scrolled.IsVisible(row, 0, true))
            ++row;
        rememberedRow = lineUp ? row : row - 1;
    }
    other.Scroll(-1, position);
    const int otherRows = other.GetNumberRows();
    if (otherRows <= 0)
        return;
    // Rows times position overflows 32 bits for a grid of 65,536 rows.
    const int64_t scrolledRows = std::max(scrolled.GetNumberRows(), 1);
    const int64_t target =
        int64_t(rememberedRow) + (scrolledRows - 1) * int64_t(position) / int64_t(range) + 1;
    const int64_t clamped = std::clamp<int64_t>(target, 0, otherRows - 1);
    other.MakeCellVisible(static_cast<int>(clamped), 0);
}
