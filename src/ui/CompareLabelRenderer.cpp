#include "CompareLabelRenderer.h"

#include "TextLayoutCache.h"

#include <wx/dc.h>

namespace {

// More labels than this are not kept: a long scroll shows thousands.
constexpr size_t kKeptSizes = 4096;
// A layout weighs more than a size: the labels of a few screens are kept.
constexpr size_t kKeptLayouts = 512;

// The layouts of the labels of every compare grid: a dialog opened again on
// the same rows shows the same labels.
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
    if (!TextLayoutCache::SameFont(font, m_measuredFont) || m_sizes.size() >= kKeptSizes) {
        m_measuredFont = font;
        m_sizes.clear();
    }
    auto size = m_sizes.find(value);
    if (size == m_sizes.end()) {
        dc.SetFont(font);
        size = m_sizes.emplace(value, dc.GetTextExtent(value)).first;
    }
    if (size->second.x > rect.width || size->second.y > rect.height) {
        DefaultRenderer::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign, textOrientation);
        return;
    }
    const wxColour colour = grid.GetLabelTextColour();
    const int x = rect.x + (rect.width - size->second.x) / 2;
    const int y = rect.y + (rect.height - size->second.y) / 2;
    if (!LabelLayouts().Draw(*context, font, colour, value, x, y)) {
        context->SetFont(font, colour);
        context->DrawText(value, x, y);
    }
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
