#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/string.h>

#include <cstddef>
#include <unordered_map>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoGlyphItem PangoGlyphItem;
typedef struct _cairo cairo_t;
typedef struct _cairo_font_options cairo_font_options_t;

// Pango layouts of the short texts the compare grids paint again and again
// (the 256 byte texts, the address and column labels), each made once in one
// font and drawn as the graphics context's own DrawText draws it. Making and
// shaping a layout for every cell painted costs most of a paint; drawing a
// finished one costs a few glyphs.
class TextLayoutCache {
public:
    // Beyond `keptTexts` texts the layouts are dropped and made again as
    // needed: a long scroll through row labels must not pile them up.
    explicit TextLayoutCache(size_t keptTexts);
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // Draws `text` with the top left of its layout at (x, y), in `font` and
    // `colour`. False, with nothing drawn, when the context does not draw
    // through cairo and Pango: then the caller draws the text itself.
    bool Draw(wxGraphicsContext& context, const wxFont& font, const wxColour& colour,
              const wxString& text, double x, double y);
    // The size the graphics context measures `text` at in `font`, from the
    // layout Draw draws; false as Draw is.
    bool Measure(wxGraphicsContext& context, const wxFont& font, const wxString& text,
                 wxSize& size);

    // Whether two fonts draw alike. The fonts' own comparison writes out
    // both descriptions as texts, which costs more than drawing a cell.
    static bool SameFont(const wxFont& a, const wxFont& b);

private:
    struct Kept {
        PangoLayout* layout;
        // The layout's one run of glyphs, where the layout's drawing would
        // put it (Pango units from the layout's top left); null when the
        // layout has more lines or runs, or lines under or through it.
        PangoGlyphItem* run;
        int runX;
        int baseline;
    };
    // The layout of `text` in `font` for drawing on `context`, made when
    // missing; null when the context does not draw through cairo.
    const Kept* Find(wxGraphicsContext& context, const wxFont& font, const wxString& text);
    void Clear();
    // Whether layouts made on the last context serve `cairo` unchanged: the
    // same scale and font options give the same glyphs. Otherwise they are
    // dropped, and this one is remembered.
    bool KeepsLayouts(cairo_t* cairo);

    size_t m_keptTexts;
    // The layouts of `m_font` on contexts like the last one, by text.
    wxFont m_font;
    std::unordered_map<wxString, Kept> m_layouts;
    double m_scale[4] = {0, 0, 0, 0};
    cairo_font_options_t* m_surfaceOptions;
    cairo_font_options_t* m_contextOptions;
    cairo_font_options_t* m_probe;
};
