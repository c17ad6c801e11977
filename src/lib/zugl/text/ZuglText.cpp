// The glyph cache of GL text: loading on first use, drawing by display list
// and measuring in pixels.
#include "text/ZuglText.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

// Keeps glyph records in a vector indexed by glyph index, with null for those not made, and draws
// and measures text from them. A string goes through the derived class's FetchGlyphIndices, and
// each index then goes to LoadGlyph2D, which answers from the cache or calls MakeGlyph2D.
// Measuring takes the same path as drawing, so it too can create display lists and needs the
// context those lists require.
LcUComponent s_component;

} // namespace

int ZuglText::Initialise()
{
    // LcUError is started only when the component's call returns non-zero, and Terminate stops it
    // on the same condition.
    if (s_component.Initialise("ZuglText", nullptr))
        LcUError::Initialise();
    return s_component.IsInitialised();
}

int ZuglText::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
    // The result is the state after the call, not whether the call succeeded.
    return s_component.IsInitialised();
}

int ZuglText::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZuglText::GetComponent()
{
    return &s_component;
}

ZuglText::ZuglText() = default;

ZuglText::ZuglText(const ZuglText &other) : m_glyphs(other.m_glyphs) {}

ZuglText &ZuglText::operator=(const ZuglText &other)
{
    m_glyphs = other.m_glyphs;
    return *this;
}

ZuglText::~ZuglText() = default;

ZuglTextGlyph2D *ZuglText::LoadGlyph2D(int glyphIndex)
{
    // INT_MAX is refused because glyphIndex + 1 below would overflow.
    if (glyphIndex < 0 || glyphIndex == INT_MAX)
        return nullptr;
    if (glyphIndex < m_glyphs.Size()) {
        if (ZuglTextGlyph2D *glyph = m_glyphs[glyphIndex])
            return glyph;
    } else {
        // The gap is filled with nulls up to the index: with 10 slots, index 40 adds 31. Space is
        // reserved first, so a failure returns before any slot is added.
        if (!m_glyphs.Reserve(glyphIndex + 1))
            return nullptr;
        while (m_glyphs.Size() <= glyphIndex)
            m_glyphs.PushBackOwn(nullptr);
    }
    // The class's own operator new is noexcept and can return null, so the test below is needed.
    ZuglTextGlyph2D *glyph = new ZuglTextGlyph2D;
    if (!glyph)
        return nullptr;
    if (!MakeGlyph2D(glyphIndex, glyph)) {
        // The slot stays empty, so the next use tries again.
        delete glyph;
        return nullptr;
    }
    // The slot is null on both paths to this line, so no record is overwritten. The vector owns
    // the glyph from here on.
    m_glyphs.Begin()[glyphIndex] = glyph;
    return glyph;
}

void ZuglText::LoadGlyph2D(const LcUInt32Vector &glyphs)
{
    for (int i = 0; i < glyphs.Size(); ++i)
        LoadGlyph2D(glyphs[i]);
}

void ZuglText::Load2D(const unsigned short *text)
{
    LcUInt32Vector glyphs;
    FetchGlyphIndices(text, &glyphs);
    LoadGlyph2D(glyphs);
}

void ZuglText::Load2D(unsigned short character)
{
    // The second unit ends the text; a character of 0 therefore makes an empty text.
    const unsigned short text[2] = {character, 0};
    Load2D(text);
}

const ZuglTextGlyph2D *ZuglText::GetGlyph2D(int glyphIndex) const
{
    if (glyphIndex < 0 || glyphIndex >= m_glyphs.Size())
        return nullptr;
    return m_glyphs[glyphIndex];
}

void ZuglText::Draw2D(const unsigned short *text)
{
    LcUInt32Vector glyphs;
    FetchGlyphIndices(text, &glyphs);
    DrawGlyph2D(glyphs);
}

void ZuglText::DrawGlyph2D(const LcUInt32Vector &glyphs)
{
    // A glyph that cannot be loaded is skipped without an advance, as in GetGlyphRect2D, so
    // drawing and measuring agree.
    for (int i = 0; i < glyphs.Size(); ++i)
        if (ZuglTextGlyph2D *glyph = LoadGlyph2D(glyphs[i]))
            glCallList(glyph->m_list);
}

void ZuglText::GetRect2D(const unsigned short *text, int *minX, int *maxX, int *minY, int *maxY, int *firstX,
                         int *firstY)
{
    LcUInt32Vector glyphs;
    FetchGlyphIndices(text, &glyphs);
    GetGlyphRect2D(glyphs, minX, maxX, minY, maxY, firstX, firstY);
}

void ZuglText::GetGlyphRect2D(const LcUInt32Vector &glyphs, int *minX, int *maxX, int *minY, int *maxY,
                              int *firstX, int *firstY)
{
    int i = 0;
    const ZuglTextGlyph2D *g = nullptr;
    // The bounds start from the first glyph that loads, since starting them at 0 would wrongly
    // take in the pen start.
    while (i < glyphs.Size() && !(g = LoadGlyph2D(glyphs[i])))
        ++i;
    if (!g) {
        *minX = *maxX = *minY = *maxY = *firstX = *firstY = 0;
        return;
    }
    *firstX = g->m_x_offset;
    *firstY = g->m_y_offset;
    int lowX = g->m_x_offset;
    int lowY = g->m_y_offset;
    int highX = g->m_x_offset + g->m_width;
    int highY = g->m_y_offset + g->m_height;
    int penX = g->m_x_advance;
    int penY = g->m_y_advance;
    // If the first glyph has offset 1, width 6 and advance 8, highX starts at 7. A second with
    // offset 0 and width 5 then has x = 8 and raises highX to 13. The last advance moves the pen
    // but does not widen the rectangle.
    for (++i; i < glyphs.Size(); ++i) {
        g = LoadGlyph2D(glyphs[i]);
        if (!g)
            continue;
        int x = penX + g->m_x_offset;
        int y = penY + g->m_y_offset;
        penX += g->m_x_advance;
        penY += g->m_y_advance;
        lowX = std::min(lowX, x);
        lowY = std::min(lowY, y);
        highX = std::max(highX, x + g->m_width);
        highY = std::max(highY, y + g->m_height);
    }
    *minX = lowX;
    *maxX = highX;
    *minY = lowY;
    *maxY = highY;
}

void ZuglText::ClearOpenGLState(int contextGone)
{
    // The list names live in the records, so the lists are dealt with before Clear deletes the
    // records.
    for (int i = 0; i < m_glyphs.Size(); ++i)
        if (ZuglTextGlyph2D *glyph = m_glyphs[i])
            glyph->ClearOpenGLState(contextGone);
    m_glyphs.Clear();
}
