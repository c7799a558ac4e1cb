#pragma once

#include <wx/generic/grid.h>

// Draws the row and column labels of the compare grids as the grid's own
// label renderers do, but lays out and measures each label text once per
// font instead of three times per paint: a label is centred by its size, and
// the same few dozen labels are painted again and again. Their borders are
// five lines each, drawn without the device context's cost per line.
template <class DefaultRenderer>
class CompareLabelRenderer : public DefaultRenderer {
public:
    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect,
                   int horizAlign, int vertAlign, int textOrientation) const override;
    // The default renderer's border lines, stroked one by one as the device
    // context strokes them but without making a path object for each.
    void DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const override;
};

// The labels' renderers for a compare grid's table.
class CompareLabelProvider : public wxGridCellAttrProvider {
public:
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override;
    const wxGridRowHeaderRenderer& GetRowHeaderRenderer(int row) override;

private:
    CompareLabelRenderer<wxGridColumnHeaderRendererDefault> m_columnRenderer;
    CompareLabelRenderer<wxGridRowHeaderRendererDefault> m_rowRenderer;
};
