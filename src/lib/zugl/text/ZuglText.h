#pragma once
// ZuglText: a cache of glyph bitmaps for two-dimensional text in OpenGL.
//
// Text is drawn as bitmaps at the current raster position, one display list
// per glyph, and measured in pixels. The class is abstract: a derived class
// turns a UTF-16 string into glyph indices in display order
// (FetchGlyphIndices) and makes one glyph's metrics and display list
// (MakeGlyph2D); ZuglFontText does both with FreeType, fontconfig and
// HarfBuzz. A glyph is made the first time it is needed and kept until
// ClearOpenGLState.
//
// Component "ZuglText".

#include "container/LcUInt32Vector.h"
#include "container/LcUOwnPtrVector.h"
#include "text/ZuglTextGlyph2D.h"

class LcUComponent;

class ZuglText
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    ZuglText();
    // Copies every cached record, display list names included, so the copies
    // share the lists.
    ZuglText(const ZuglText &other);
    ZuglText &operator=(const ZuglText &other);
    // Deletes the cached records, not their display lists.
    virtual ~ZuglText();

    // Appends the glyph index of each displayed glyph of the zero-terminated
    // text, in display order; 0 on failure.
    virtual int FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs) = 0;
    // Fills the glyph's six values and makes its display list; 0 when the
    // glyph cannot be made.
    virtual int MakeGlyph2D(int glyphIndex, ZuglTextGlyph2D *glyph) = 0;

    // The cached glyph, made on first use; null when it cannot be made (it is
    // tried again on the next call) or for a negative index.
    ZuglTextGlyph2D *LoadGlyph2D(int glyphIndex);
    void LoadGlyph2D(const LcUInt32Vector &glyphs);
    // Makes every glyph of a text ahead of drawing.
    void Load2D(const unsigned short *text);
    void Load2D(unsigned short character);
    // The cache slot; null when the glyph is not made or the index is outside
    // the cache.
    const ZuglTextGlyph2D *GetGlyph2D(int glyphIndex) const;
    int GetCacheSize() const { return m_glyphs.Size(); }

    // Draws the text from the current raster position; a failed fetch draws
    // the glyphs it produced.
    void Draw2D(const unsigned short *text);
    // Calls the display list of each glyph that can be loaded, in order.
    void DrawGlyph2D(const LcUInt32Vector &glyphs);

    // The text's extent in pixels relative to the pen start, and the offset
    // of its first glyph; all six 0 when no glyph can be loaded.
    void GetRect2D(const unsigned short *text, int *minX, int *maxX, int *minY, int *maxY, int *firstX,
                   int *firstY);
    void GetGlyphRect2D(const LcUInt32Vector &glyphs, int *minX, int *maxX, int *minY, int *maxY, int *firstX,
                        int *firstY);

    // Forgets every glyph: deletes the display lists unless contextGone is
    // non-zero (call it with 0 while the context is still current, with 1
    // after it has gone), then the records.
    void ClearOpenGLState(int contextGone);

private:
    LcUOwnPtrVector<ZuglTextGlyph2D> m_glyphs;
};
