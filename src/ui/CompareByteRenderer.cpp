#include "CompareByteRenderer.h"

#include "TextLayoutCache.h"

#include <wx/dc.h>

#include <algorithm>
#include <array>

namespace {

// The value of a hexadecimal digit as the grids write them; -1 for any other
// character.
int UpperHexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return int(c) - '0';
    if (c >= 'A' && c <= 'F')
        return int(c) - 'A' + 10;
    return -1;
}

// The sizes of the 256 byte texts in the font the grids last drew them in.
// They are what measuring them again would give, so every dialog opened in
// the program's run shares them: each opening would otherwise measure
// hundreds of texts before its first paint.
struct ByteTextSizes {
    wxFont font;
    // Per byte value; a zero width: not measured yet.
    std::array<wxSize, 256> sizes{};
};

ByteTextSizes& MeasuredSizes()
{
    // Never destroyed: a font must not outlive the toolkit, and a dialog may
    // still draw while the program ends.
    static auto* sizes = new ByteTextSizes;
    return *sizes;
}

// The layouts of the 256 byte texts, shared like their sizes.
TextLayoutCache& ByteTextLayouts()
{
    static auto* layouts = new TextLayoutCache(256);
    return *layouts;
}

} // namespace

wxGridCellRenderer* CompareByteRenderer::Clone() const
{
    return new CompareByteRenderer(*this);
}

std::optional<wxSize> CompareByteRenderer::ByteTextSize(const wxString& text,
                                                        const wxGridCellAttr& attr, wxDC& dc)
{
    if (text.length() != 2)
        return std::nullopt;
    const int high = UpperHexDigit(text[0]);
    const int low = UpperHexDigit(text[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    ByteTextSizes& measured = MeasuredSizes();
    const wxFont& font = attr.GetFont();
    if (!TextLayoutCache::SameFont(font, measured.font)) {
        measured.font = font;
        measured.sizes.fill(wxSize());
    }
    wxSize& size = measured.sizes[size_t(high * 16 + low)];
    if (size.x == 0) {
        dc.SetFont(font);
        size = dc.GetTextExtent(text);
    }
    return size;
}

// The device context's DrawText measures the text once more, for the extent
// of what it drew, which nothing here asks for; and the graphics context's
// makes a new layout for the text every time. The same layouts serve every
// cell.
void CompareByteRenderer::DrawText(wxGraphicsContext& context, const wxFont& font,
                                   const wxColour& colour, const wxString& text, int x, int y)
{
    if (ByteTextLayouts().Draw(context, font, colour, text, x, y))
        return;
    context.SetFont(font, colour);
    context.DrawText(text, x, y);
}

// What the string renderer does for a one-line text centred in its cell that
// fits it: the background, then the text placed by its measured size in the
// colour the cell's state gives. Only the measuring is left out.
void CompareByteRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rectCell,
                               int row, int col, bool isSelected)
{
    const wxString text = grid.GetCellValue(row, col);
    int hAlign = 0;
    int vAlign = 0;
    attr.GetAlignment(&hAlign, &vAlign);
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const bool plain =
        context && grid.IsThisEnabled() && hAlign == wxALIGN_CENTRE && vAlign == wxALIGN_CENTRE;
    wxRect rect = rectCell;
    rect.Inflate(-1);
    const std::optional<wxSize> size = plain ? ByteTextSize(text, attr, dc) : std::nullopt;
    // A text wider than its cell overflows into the next cells or is cut
    // short, a disabled grid greys its texts: the string renderer's own
    // business.
    if (!size || size->x > rect.width) {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
        return;
    }
    wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
    const wxColour colour = isSelected ? grid.GetSelectionForeground() : attr.GetTextColour();
    const int x = rect.x + (rect.width - size->x) / 2;
    const int y = rect.y + (rect.height - size->y) / 2;
    // The string renderer clips to the cell; only a text taller than the
    // cell reaches past it.
    if (size->y <= rect.height) {
        DrawText(*context, attr.GetFont(), colour, text, x, y);
    } else {
        const wxDCClipper clip(dc, rect);
        DrawText(*context, attr.GetFont(), colour, text, x, y);
    }
}

wxSize CompareByteRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row,
                                        int col)
{
    const std::optional<wxSize> size = ByteTextSize(grid.GetCellValue(row, col), attr, dc);
    return size ? *size : wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
}
