#include "CompareLabelRenderer.h"

#include "TextLayoutCache.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <cairo.h>

#include <array>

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

// A line of a label's border, in the shadow or the light colour.
struct BorderLine {
    bool light;
    int x1;
    int y1;
    int x2;
    int y2;
};
using BorderLines = std::array<BorderLine, 5>;

// The lines the default renderers draw, in their order: the right and bottom
// edges in the shadow colour, the outer edge only when the grid has no border
// of its own, then the inner top and left edges in the light colour. `inset`:
// 1 when the outer edge is drawn.
BorderLines RowBorderLines(const wxRect& rect, int inset)
{
    const int left = rect.GetLeft();
    const int top = rect.GetTop();
    const int right = rect.GetRight();
    const int bottom = rect.GetBottom();
    return {{{false, right, top, right, bottom},
             {false, left, bottom, right + 1, bottom},
             {false, left, top, left, bottom},
             {true, left + inset, top, left + inset, bottom},
             {true, left + inset, top, right, top}}};
}

BorderLines ColumnBorderLines(const wxRect& rect, int inset)
{
    const int left = rect.GetLeft();
    const int top = rect.GetTop();
    const int right = rect.GetRight();
    const int bottom = rect.GetBottom();
    return {{{false, right, top, right, bottom},
             {false, left, bottom, right + 1, bottom},
             {false, left, top, right, top},
             {true, left, top + inset, left, bottom},
             {true, left, top + inset, right, top + inset}}};
}

void SetSource(cairo_t* cairo, const wxColour& colour)
{
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0,
                          colour.Blue() / 255.0, colour.Alpha() / 255.0);
}

// Each line as the device context strokes one in a pen of one pixel: on the
// pixels' centres, round caps and joins, stroked on its own (where two lines
// meet, the second is laid over the first, not merged with it).
void StrokeBorder(cairo_t* cairo, const BorderLines& lines, bool outerEdge)
{
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    cairo_set_line_width(cairo, 1.0);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cairo, nullptr, 0, 0.0);
    for (size_t index = 0; index < lines.size(); ++index) {
        if (index == 2 && !outerEdge)
            continue;
        const BorderLine& line = lines[index];
        SetSource(cairo, line.light ? light : shadow);
        cairo_translate(cairo, 0.5, 0.5);
        cairo_move_to(cairo, line.x1, line.y1);
        cairo_line_to(cairo, line.x2, line.y2);
        cairo_stroke(cairo);
        cairo_translate(cairo, -0.5, -0.5);
    }
}

cairo_t* CairoOf(wxDC& dc)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!context || context->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() ||
        context->GetAntialiasMode() != wxANTIALIAS_DEFAULT)
        return nullptr;
    return static_cast<cairo_t*>(context->GetNativeContext());
}

template <class DefaultRenderer>
BorderLines LinesFor(const wxRect& rect, int inset);

template <>
BorderLines LinesFor<wxGridRowHeaderRendererDefault>(const wxRect& rect, int inset)
{
    return RowBorderLines(rect, inset);
}

template <>
BorderLines LinesFor<wxGridColumnHeaderRendererDefault>(const wxRect& rect, int inset)
{
    return ColumnBorderLines(rect, inset);
}

} // namespace

template <class DefaultRenderer>
void CompareLabelRenderer<DefaultRenderer>::DrawBorder(const wxGrid& grid, wxDC& dc,
                                                       wxRect& rect) const
{
    cairo_t* cairo = CairoOf(dc);
    if (!cairo) {
        DefaultRenderer::DrawBorder(grid, dc, rect);
        return;
    }
    // The outer edge would double the border the grid draws around itself.
    const bool outerEdge = grid.GetBorder() == wxBORDER_NONE;
    const int inset = outerEdge ? 1 : 0;
    StrokeBorder(cairo, LinesFor<DefaultRenderer>(rect, inset), outerEdge);
    rect.Deflate(1 + inset);
}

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
