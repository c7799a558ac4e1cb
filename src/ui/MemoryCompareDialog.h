#pragma once

#include "CompareResults.h"
#include "DialogSeams.h"
#include "MemoryCompareDialogBase.h"

#include <functional>
#include <memory>
#include <optional>

class CompareGridTable;

// Puts the data of an image file beside the Flash or EEPROM rows the engine
// held when the dialog opened, sixteen bytes to a row, and marks in red every
// cell whose two texts differ. The rows are shared with the engine and the
// file, never copied or written back; the grids read them as they paint.
class MemoryCompareDialog : public MemoryCompareDialogBase {
public:
    // Shows why a chosen file cannot be compared.
    using ReportFunction = std::function<void(const wxString& text)>;

    // The engine's rows as they are now. `flashReadFromTarget`: the Flash
    // rows were read from the target, so a file loaded here is placed into
    // them by address.
    MemoryCompareDialog(wxWindow* parent, const SharedRows& flashRows, const SharedRows& eepromRows,
                        bool flashReadFromTarget,
                        FileChooserFunction chooseFile = FileChooserFunction(),
                        ReportFunction reportRefusal = ReportFunction());

    // The rows of the last file loaded here, as the local grid shows them.
    const SharedRows& GetLocalRows() const { return m_localRows; }
    // Compares the two grids as they show now and colours them. A file chosen
    // or a memory chosen is compared at once: both grids are filled from
    // their rows as the choice is handled, and the first paint after it
    // already shows the colours.
    void CompareNow();
    const CompareResults& GetResults() const { return *m_results; }

protected:
    void OnSelectLocalFile(wxCommandEvent& event) override;
    void OnMemoryChoice(wxCommandEvent& event) override;
    // Line scrolling in one grid scrolls the other along.
    void OnLocalLineUp(wxScrollWinEvent& event);
    void OnLocalLineDown(wxScrollWinEvent& event);
    void OnMemoryLineUp(wxScrollWinEvent& event);
    void OnMemoryLineDown(wxScrollWinEvent& event);
    // Both grids go to the next or previous differing byte.
    void OnPreviousDifference(wxCommandEvent& event) override;
    void OnNextDifference(wxCommandEvent& event) override;
    // A cell chosen in either grid: the steps through the differences go on
    // from there.
    void OnCellSelected(wxGridEvent& event);
    // Esc closes the dialog, unless it ends the edit of a cell.
    void OnCharHook(wxKeyEvent& event);

private:
    void GoToDifference(size_t cell);
    // The count and which steps are possible, after a comparison or a step.
    void ShowDifferenceState();
    bool IsFlashChosen() const;
    void FillGrid(wxGrid& grid, CompareGridTable& table, const SharedRows& lines);
    void MirrorScroll(wxGrid& scrolled, wxGrid& other, int& rememberedRow, bool lineUp);

    SharedRows m_flashRows;
    SharedRows m_eepromRows;
    SharedRows m_localRows;
    bool m_flashReadFromTarget;
    FileChooserFunction m_chooseFile;
    ReportFunction m_reportRefusal;
    std::shared_ptr<CompareResults> m_results;
    CompareGridTable* m_localTable;
    CompareGridTable* m_memoryTable;
    // The cell (row * 16 + column) the steps through the differences start
    // from; none until a step or a choice of a cell.
    std::optional<size_t> m_stepFrom;
    bool m_compared = false;
};
