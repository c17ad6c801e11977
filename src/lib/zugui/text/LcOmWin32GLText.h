#pragma once
// LcOmWin32GLText: GL text in a font the localised string tables choose.
//
// A kind of the drawing layer's system-font text (fontconfig, HarfBuzz,
// FreeType) whose font is picked by a name key: the texts stored under
// name + "_font_name", name + "_font_name2" and name + "_font_points" give
// the face (the first of the two that is installed) and the size in points,
// which the surface's resolution (LcOmDeviceContext) turns into pixels.
// Without usable texts the font is kDefaultFace at kDefaultPoints; a face
// that is not installed is matched by fontconfig to its nearest installed
// face, whose name GetFont then reports.
//
// Component "LcOmWin32GLText": starts ZuglText.

#include "text/LcOmWin32Font.h"
#include "text/ZuglFontText.h"

class LcOmDeviceContext;
class LcUComponent;

class LcOmWin32GLText : public ZuglFontText
{
public:
    static constexpr const char *kDefaultFace = "Courier New";
    static constexpr int kDefaultPoints = 10;
    // A key text that asks for the default.
    static constexpr const char *kUseDefault = "USE_DEFAULT";

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The font chosen by the name key (null: the default font) for the
    // surface dc (null: the default resolution); dc is not owned.
    LcOmWin32GLText(const char *name, LcOmDeviceContext *dc);
    // The given font, which the text then owns (null: the default font).
    LcOmWin32GLText(LcOmWin32Font *font, LcOmDeviceContext *dc);
    ~LcOmWin32GLText() override;
    LcOmWin32GLText(const LcOmWin32GLText &) = delete;
    LcOmWin32GLText &operator=(const LcOmWin32GLText &) = delete;

    LcOmDeviceContext *GetDC() const { return m_dc; }
    void SetDC(LcOmDeviceContext *dc) { m_dc = dc; }
    // The font as made: the face is the family of the font file in use
    // (empty when no font could be made), the height in pixels.
    const LcOmWin32Font *GetFont() const { return m_font; }

    int FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs) override;
    int MakeGlyph2D(int glyphIndex, ZuglTextGlyph2D *glyph) override;

    // The font the name key asks for on a surface of that resolution:
    // out's face and pixel height (points × pixels per inch / 72, rounded).
    // Answers whether the face is installed.
    static int ChooseFont(const char *name, const LcOmDeviceContext *dc, LcOmWin32Font *out);
    // 1 when fontconfig lists at least one font of the family (UTF-8).
    static int FaceExists(const char *face);
    // The key's text, trimmed, as UTF-8; empty when absent, empty or
    // kUseDefault.
    static std::string LookupKey(const char *name, const char *suffix);

private:
    // Makes the font of the description and reads back its actual face.
    void Create();

    LcOmWin32Font *m_font = nullptr;
    LcOmDeviceContext *m_dc = nullptr;
};
