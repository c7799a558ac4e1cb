#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/generic/gridctrl.h>
#include <wx/graphics.h>
#include <wx/grid.h>

#include <optional>

// Draws the byte cells of the compare grids exactly as the grid's string
// renderer would, but without measuring the text of every cell it paints. A
// byte's text is two upper-case hexadecimal digits, so its size in a font is
// known once measured: a screen of a large image is hundreds of cells, and
// measuring each of them three times (for the overflow, the alignment and the
// drawn extent) is most of what painting the dialog costs. Any other text
// (one typed over a cell, an empty cell) and any cell too narrow for its text
// is drawn by the string renderer itself.
class CompareByteRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override;

private:
    // The text's size in the attribute's font; nothing when the text is not
    // a byte's two digits.
    static std::optional<wxSize> ByteTextSize(const wxString& text, const wxGridCellAttr& attr,
                                              wxDC& dc);
    // The text in the cell's font and colour, drawn through the context's
    // own graphics context.
    static void DrawText(wxGraphicsContext& context, const wxFont& font, const wxColour& colour,
                         const wxString& text, int x, int y);
};
