#pragma once
// ZuglFontText: GL text in a system font.
//
// Finds a font through fontconfig by family name, weight and slant, shapes
// text with HarfBuzz into glyph indices in display order (one direction per
// text: a text of one script is laid out right to left when its script is
// written so) and renders each glyph with FreeType into a one-bit bitmap that
// a display list draws with glBitmap. Sizes are in pixels. Without a font
// every fetch and every glyph fails (0), and nothing is drawn.

#include "text/ZuglText.h"

class ZuglFontText : public ZuglText
{
public:
    ZuglFontText();
    // Takes its own reference to the other's font; the glyph cache is copied
    // as ZuglText copies it.
    ZuglFontText(const ZuglFontText &other);
    ZuglFontText &operator=(const ZuglFontText &other);
    ~ZuglFontText() override;

    // Chooses the font that fontconfig matches best for family (UTF-8, e.g.
    // "DejaVu Sans" or "sans-serif"; null or empty for the default), the
    // pixel size (the em height, 1 to 1024), bold and italic. Forgets the
    // cached glyphs (ClearOpenGLState(0): call it with the glyphs' context
    // current, or clear with 1 first). 1 on success; 0 when no font file can
    // be found or opened, with the reason in GetErrorText (the font is then
    // none).
    int SetFont(const char *family, int pixelSize, int bold = 0, int italic = 0);
    int HasFont() const { return m_font != nullptr; }
    // The file of the chosen font (empty without one).
    const char *GetFontFile() const;
    int GetPixelSize() const { return m_pixel_size; }

    // Line metrics of the font in pixels: ascent above the baseline, descent
    // below it (positive), and the distance between baselines; 0 without a font.
    int GetAscent() const;
    int GetDescent() const;
    int GetLineHeight() const;

    const char *GetErrorText() const { return m_error; }

    int FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs) override;
    int MakeGlyph2D(int glyphIndex, ZuglTextGlyph2D *glyph) override;

private:
    // FreeType library, face and HarfBuzz font, shared by copies.
    struct Font;
    void Release();

    Font *m_font = nullptr;
    int m_pixel_size = 0;
    const char *m_error = "";
};
