#include "CompareLabelRenderer.h"

#include "TextLayoutCache.h"

#include <wx/dc.h>

namespace {

// The labels of a few screens are kept: a long scroll shows thousands.
constexpr size_t kKeptLayouts = 512;

// The layouts of the labels of every compare grid, which give their sizes
// too: a dialog opened again on the same rows shows the same labels.
TextLayoutCache& LabelLayouts()
{
    // Never destroyed, as a font must not outlive the toolkit.
    static auto* layouts = new TextLayoutCache(kKeptLayouts);
    return *layouts;
}

} // namespace

// What the grid's label renderer does for a one-line label centred in its
// rectangle that fits it; any other label is the grid's own business.
template <class DefaultRenderer>
void CompareLabelRenderer<DefaultRenderer>::DrawLabel(const wxGrid& grid, wxDC& dc,
                                                      const wxString& value, const wxRect& rect,
                                                      int horizAlign, int vertAlign,
                                                      int textOrientation) const
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!context || textOrientation != wxHORIZONTAL || horizAlign != wxALIGN_CENTRE ||
        vertAlign != wxALIGN_CENTRE || value.empty() || value.find('\n') != wxString::npos) {
        DefaultRenderer::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign, textOrientation);
        return;
    }
    const wxFont font = grid.GetLabelFont();
    TextLayoutCache& layouts = LabelLayouts();
    wxSize size;
    if (!layouts.Measure(*context, font, value, size) || size.x > rect.width ||
        size.y > rect.height) {
        DefaultRenderer::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign, textOrientation);
        return;
    }
    layouts.Draw(*context, font, grid.GetLabelTextColour(), value,
                 rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2);
}

template class CompareLabelRenderer<wxGridColumnHeaderRendererDefault>;
template class CompareLabelRenderer<wxGridRowHeaderRendererDefault>;

const wxGridColumnHeaderRenderer& CompareLabelProvider::GetColumnHeaderRenderer(int)
{
    return m_columnRenderer;
}

const wxGridRowHeaderRenderer& CompareLabelProvider::GetRowHeaderRenderer(int)
{
    return m_rowRenderer;
}
