#include "CompareLabelRenderer.h"

#include "TextLayoutCache.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <cairo.h>

#include <array>
#include <type_traits>
#include <vector>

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

// A label's background with its border, drawn once for every label of its
// size: copying it costs the display far less than stroking five lines with
// round ends for every label painted, and gives the same pixels.
struct BorderImage {
    bool column;
    bool outerEdge;
    int width;
    int height;
    wxColour background;
    wxColour shadow;
    wxColour light;
    cairo_surface_t* surface;
};

// Kept for the program's run, like the label layouts: a few sizes at most.
std::vector<BorderImage>& BorderImages()
{
    static auto* images = new std::vector<BorderImage>;
    return *images;
}

constexpr size_t kKeptBorderImages = 16;

cairo_surface_t* BorderImageFor(cairo_t* cairo, bool column, const BorderLines& lines,
                                const wxRect& rect, bool outerEdge, const wxColour& background)
{
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    std::vector<BorderImage>& images = BorderImages();
    for (const BorderImage& image : images) {
        if (image.column == column && image.outerEdge == outerEdge && image.width == rect.width &&
            image.height == rect.height && image.background == background &&
            image.shadow == shadow && image.light == light)
            return image.surface;
    }
    if (images.size() >= kKeptBorderImages) {
        cairo_surface_destroy(images.front().surface);
        images.erase(images.begin());
    }
    // Made like the window's own surface, on the display's side, so copying
    // it stays there.
    cairo_surface_t* surface = cairo_surface_create_similar(
        cairo_get_target(cairo), CAIRO_CONTENT_COLOR, rect.width, rect.height);
    cairo_t* drawing = cairo_create(surface);
    SetSource(drawing, background);
    cairo_paint(drawing);
    cairo_translate(drawing, -rect.x, -rect.y);
    StrokeBorder(drawing, lines, outerEdge);
    cairo_destroy(drawing);
    images.push_back(
        {column, outerEdge, rect.width, rect.height, background, shadow, light, surface});
    return surface;
}

// Whether the context only moves what it draws by whole pixels: then an image
// drawn once lands on the same pixels as drawing it again would.
bool WholePixelMoves(cairo_t* cairo)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    return matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 &&
           matrix.x0 == double(int(matrix.x0)) && matrix.y0 == double(int(matrix.y0));
}

// A label's border as an image over the label's background, which is what
// the label window is cleared in before its labels are drawn. The round end
// of the bottom line reaches one pixel past the label's bottom right corner,
// onto the next column label, whose bottom left pixel then has that end under
// its own lines: those two pixels are stroked as before, the rest copied.
// False, with nothing drawn, when the image would not give the same pixels.
bool CopyBorder(cairo_t* cairo, bool column, const BorderLines& lines, const wxRect& rect,
                bool outerEdge, const wxColour& background)
{
    if (background.Alpha() != wxALPHA_OPAQUE || rect.width <= 0 || rect.height <= 0 ||
        !WholePixelMoves(cairo))
        return false;
    cairo_surface_t* image = BorderImageFor(cairo, column, lines, rect, outerEdge, background);
    const int bottom = rect.GetBottom();
    cairo_save(cairo);
    cairo_set_source_surface(cairo, image, rect.x, rect.y);
    cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height - 1);
    cairo_rectangle(cairo, rect.x + 1, bottom, rect.width - 1, 1);
    cairo_fill(cairo);
    cairo_rectangle(cairo, rect.x, bottom, 1, 1);
    cairo_rectangle(cairo, rect.GetRight() + 1, bottom, 1, 1);
    cairo_clip(cairo);
    StrokeBorder(cairo, lines, outerEdge);
    cairo_restore(cairo);
    return true;
}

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
    const BorderLines lines = LinesFor<DefaultRenderer>(rect, inset);
    constexpr bool column = std::is_same_v<DefaultRenderer, wxGridColumnHeaderRendererDefault>;
    if (!CopyBorder(cairo, column, lines, rect, outerEdge, grid.GetLabelBackgroundColour()))
        StrokeBorder(cairo, lines, outerEdge);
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
