#include "TextLayoutCache.h"

#include <wx/fontutil.h>

#include <pango/pangocairo.h>

#include <algorithm>

TextLayoutCache::TextLayoutCache(size_t keptTexts)
    : m_keptTexts(keptTexts), m_surfaceOptions(cairo_font_options_create()),
      m_contextOptions(cairo_font_options_create()), m_probe(cairo_font_options_create())
{
}

TextLayoutCache::~TextLayoutCache()
{
    Clear();
    cairo_font_options_destroy(m_surfaceOptions);
    cairo_font_options_destroy(m_contextOptions);
    cairo_font_options_destroy(m_probe);
}

void TextLayoutCache::Clear()
{
    for (auto& [text, kept] : m_layouts)
        g_object_unref(kept.layout);
    m_layouts.clear();
}

bool TextLayoutCache::SameFont(const wxFont& a, const wxFont& b)
{
    if (a.GetRefData() == b.GetRefData())
        return true;
    if (!a.IsOk() || !b.IsOk())
        return false;
    return a.GetUnderlined() == b.GetUnderlined() && a.GetStrikethrough() == b.GetStrikethrough() &&
           pango_font_description_equal(a.GetNativeFontInfo()->description,
                                        b.GetNativeFontInfo()->description);
}

// What Pango takes from a cairo context for its layouts: the scale (not the
// translation) and the font options of the context and of its surface.
// Asking Pango to bring a layout up to a context would lay it out again
// every time, changed or not.
bool TextLayoutCache::KeepsLayouts(cairo_t* cairo)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    const double scale[4] = {matrix.xx, matrix.yx, matrix.xy, matrix.yy};
    bool same = std::equal(scale, scale + 4, m_scale);
    if (!same)
        std::copy(scale, scale + 4, m_scale);
    cairo_surface_get_font_options(cairo_get_target(cairo), m_probe);
    if (!cairo_font_options_equal(m_probe, m_surfaceOptions)) {
        same = false;
        std::swap(m_probe, m_surfaceOptions);
    }
    cairo_get_font_options(cairo, m_probe);
    if (!cairo_font_options_equal(m_probe, m_contextOptions)) {
        same = false;
        std::swap(m_probe, m_contextOptions);
    }
    return same;
}

const TextLayoutCache::Kept* TextLayoutCache::Find(wxGraphicsContext& context, const wxFont& font,
                                                   const wxString& text)
{
    if (context.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() || !font.IsOk() ||
        text.empty())
        return nullptr;
    auto* cairo = static_cast<cairo_t*>(context.GetNativeContext());
    if (!cairo)
        return nullptr;
    if (!KeepsLayouts(cairo) || !SameFont(font, m_font)) {
        Clear();
        m_font = font;
    }
    auto found = m_layouts.find(text);
    if (found != m_layouts.end())
        return &found->second;
    if (m_layouts.size() >= m_keptTexts)
        Clear();
    // As the graphics context makes its layouts.
    const wxCharBuffer data = text.utf8_str();
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    pango_layout_set_text(layout, data, int(data.length()));
    font.GTKSetPangoAttrs(layout);
    Kept kept{layout, nullptr, 0, 0};
    // Where drawing the layout would draw its one run: the line's start,
    // on its baseline. Lines under or through the text are the layout's
    // own business.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (pango_layout_get_line_count(layout) == 1 && line && line->runs && !line->runs->next &&
        !font.GetUnderlined() && !font.GetStrikethrough()) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        kept.run = static_cast<PangoGlyphItem*>(line->runs->data);
        kept.runX = logical.x;
        kept.baseline = pango_layout_iter_get_baseline(iter);
        pango_layout_iter_free(iter);
    }
    return &m_layouts.emplace(text, kept).first->second;
}

// The steps of the cairo graphics context's DrawText, less the making of the
// layout: the source in the font's colour, the layout's top left at the
// point.
bool TextLayoutCache::Draw(wxGraphicsContext& context, const wxFont& font, const wxColour& colour,
                           const wxString& text, double x, double y)
{
    const Kept* kept = Find(context, font, text);
    if (!kept)
        return false;
    auto* cairo = static_cast<cairo_t*>(context.GetNativeContext());
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0,
                          colour.Blue() / 255.0, colour.Alpha() / 255.0);
    if (!kept->run) {
        cairo_move_to(cairo, x, y);
        pango_cairo_show_layout(cairo, kept->layout);
        return true;
    }
    // The run alone, where the layout's drawing puts it, the same sums in the
    // same order: walking the layout costs more than drawing two glyphs.
    cairo_move_to(cairo, x + double(kept->runX) / PANGO_SCALE,
                  y + double(kept->baseline) / PANGO_SCALE);
    pango_cairo_show_glyph_item(cairo, pango_layout_get_text(kept->layout), kept->run);
    return true;
}

// The graphics context measures the logical size of a layout made as these
// are, in whole pixels.
bool TextLayoutCache::Measure(wxGraphicsContext& context, const wxFont& font, const wxString& text,
                              wxSize& size)
{
    const Kept* kept = Find(context, font, text);
    if (!kept)
        return false;
    pango_layout_get_pixel_size(kept->layout, &size.x, &size.y);
    return true;
}
