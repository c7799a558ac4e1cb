#pragma once

// Layout only: the memory compare dialog's two groups, the local file on the
// left and the engine's memory data on the right, each above its grid, with
// every handler connected to a virtual method that skips the event.
// Behaviour lives in MemoryCompareDialog.

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <optional>

class MemoryCompareDialogBase : public wxDialog {
public:
    MemoryCompareDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                            const wxString& title = _("Memory Compare"),
                            const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize,
                            long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    ~MemoryCompareDialogBase() override;

protected:
    wxStaticText* m_staticTextLocalFile;
    wxButton* m_buttonSelectLocalFile;
    wxStaticText* m_staticTextLocalPath;
    wxGrid* m_gridLocal;
    wxStaticText* m_staticTextMemoryData;
    wxChoice* m_choiceMemory;
    wxGrid* m_gridMemory;
    wxButton* m_buttonPreviousDifference;
    wxButton* m_buttonNextDifference;
    wxStaticText* m_staticTextDifferences;
    wxStaticText* m_staticTextDifferenceCount;
    // Whether the position and size came back from an earlier opening.
    bool m_geometryRestored = false;

    virtual void OnSelectLocalFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMemoryChoice(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPreviousDifference(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNextDifference(wxCommandEvent& event) { event.Skip(); }

    // Sizes the dialog to show both grids' columns whole, as far as the
    // screen allows, and centres it on its parent inside the screen.
    void FitGridsWithinScreen();
    // The smallest sizes of the grids and the dialog, fitted or not.
    void ApplyMinimumSizes();

private:
    void ConnectHandlers(bool connect);
    // Binds the answer to the question of the cursor for `window` and all
    // its children.
    void AnswerCursorQueries(wxWindow* window);
    // The place and size the last fit chose.
    std::optional<wxRect> m_fittedBounds;
    wxSizer* CreateDifferenceRow();
};
