// GL text in a system font: fontconfig finds the font file, HarfBuzz turns
// text into glyph indices in display order, FreeType renders each glyph into
// a one-bit bitmap that a display list draws with glBitmap.
#include "text/ZuglFontText.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

// Finds a font file, shapes UTF-16 text into glyph indices and turns one glyph at a time into
// metrics and a display list. SetFont builds this reference-counted block of FreeType library,
// face and HarfBuzz font, and the metric, shaping and glyph methods read it. Copies of a text
// object point to the same block, and Release deletes it with the last of them. The count is a
// plain int, so objects that share a font must not be copied, assigned or destroyed on two threads
// at once.
struct ZuglFontText::Font
{
    int m_refs = 1;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    hb_font_t *m_hb_font = nullptr;
    std::string m_file;

    ~Font()
    {
        // Teardown runs against the order of creation, because the HarfBuzz font refers to the
        // face and the face belongs to the library. The null tests let SetFont delete a block that
        // is only partly built.
        if (m_hb_font)
            hb_font_destroy(m_hb_font);
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
};

namespace
{

// Rounds a 26.6 fixed-point length to whole pixels.
int RoundPixels(FT_Pos value)
{
    // Adding 32, half of the 64 units in a pixel, rounds to the nearest pixel with halves going
    // up: 800 (12.5) gives 832 >> 6 = 13, and 799 gives 12.
    return int((value + 32) >> 6);
}

// The font file and face index fontconfig matches best; 0 when none.
int MatchFont(const char *family, int pixelSize, int bold, int italic, std::string *file, int *index)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return 0;
    if (family && *family)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(pixelSize));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: they apply the configured aliases and fill
    // in the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return 0;
    FcChar8 *path = nullptr;
    int found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path points into the match pattern, so it is copied before that pattern is destroyed.
    if (found) {
        *file = reinterpret_cast<const char *>(path);
        // One file can hold several faces; without an index the first is used.
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

ZuglFontText::ZuglFontText() = default;

ZuglFontText::ZuglFontText(const ZuglFontText &other)
    : ZuglText(other), m_font(other.m_font), m_pixel_size(other.m_pixel_size), m_error(other.m_error)
{
    if (m_font)
        ++m_font->m_refs;
}

ZuglFontText &ZuglFontText::operator=(const ZuglFontText &other)
{
    if (this != &other) {
        ZuglText::operator=(other);
        // The new reference is counted before the old one is dropped. When both objects already
        // share a block, its count goes from 2 to 3 and back to 2.
        if (other.m_font)
            ++other.m_font->m_refs;
        Release();
        m_font = other.m_font;
        m_pixel_size = other.m_pixel_size;
        m_error = other.m_error;
    }
    return *this;
}

ZuglFontText::~ZuglFontText()
{
    Release();
}

void ZuglFontText::Release()
{
    if (m_font && --m_font->m_refs == 0)
        delete m_font;
    m_font = nullptr;
}

int ZuglFontText::SetFont(const char *family, int pixelSize, int bold, int italic)
{
    // Glyph indices mean something only within one font, so the cache goes before the font does.
    // This comes ahead of every check: a call that fails also leaves no glyphs and no font.
    ClearOpenGLState(0);
    Release();
    m_pixel_size = 0;
    if (pixelSize < 1 || pixelSize > 1024) {
        m_error = "pixel size outside 1 to 1024";
        return 0;
    }
    std::string file;
    int index = 0;
    if (!MatchFont(family, pixelSize, bold, italic, &file, &index)) {
        m_error = "no font matches";
        return 0;
    }
    Font *font = new Font;
    font->m_file = file;
    if (FT_Init_FreeType(&font->m_library) != 0) {
        // Set to null so that the destructor does not shut down a library that never started; the
        // face is handled likewise below.
        font->m_library = nullptr;
        delete font;
        m_error = "FreeType cannot start";
        return 0;
    }
    if (FT_New_Face(font->m_library, file.c_str(), index, &font->m_face) != 0) {
        font->m_face = nullptr;
        delete font;
        m_error = "the font file cannot be opened";
        return 0;
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(font->m_face, 0, FT_UInt(pixelSize)) != 0) {
        delete font;
        m_error = "the font has no such size";
        return 0;
    }
    // HarfBuzz takes its scale from the face's current size, so the size has to be set first. The
    // font holds its own reference to the face.
    font->m_hb_font = hb_ft_font_create_referenced(font->m_face);
    if (!font->m_hb_font) {
        delete font;
        m_error = "the font cannot be shaped";
        return 0;
    }
    // The members change only once every step has succeeded, so a non-null m_font has a sized face
    // and a HarfBuzz font.
    m_font = font;
    m_pixel_size = pixelSize;
    m_error = "";
    return 1;
}

const char *ZuglFontText::GetFontFile() const
{
    return m_font ? m_font->m_file.c_str() : "";
}

int ZuglFontText::GetAscent() const
{
    return m_font ? RoundPixels(m_font->m_face->size->metrics.ascender) : 0;
}

int ZuglFontText::GetDescent() const
{
    // FreeType gives the descender as negative below the baseline. For -224 (-3.5 pixels)
    // RoundPixels returns -3 and the result is 3.
    return m_font ? -RoundPixels(m_font->m_face->size->metrics.descender) : 0;
}

int ZuglFontText::GetLineHeight() const
{
    return m_font ? RoundPixels(m_font->m_face->size->metrics.height) : 0;
}

int ZuglFontText::FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs)
{
    if (!m_font || !text)
        return 0;
    int length = 0;
    while (text[length])
        ++length;
    // Empty text counts as success and appends nothing.
    if (length == 0)
        return 1;
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text), length, 0, length);
    // Sets script, direction and language from the text itself; shaping needs the direction.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_font->m_hb_font, buffer, nullptr, 0);
    int ok = hb_buffer_allocation_successful(buffer);
    if (ok) {
        // Horizontal text comes out of HarfBuzz left to right whatever its
        // direction, which is the order the pen moves in.
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        // After shaping, codepoint holds a glyph index, no longer a character. If an append fails
        // the loop stops, and the indices already added stay in the vector.
        for (unsigned i = 0; i < count && ok; ++i)
            ok = glyphs->PushBack(int(info[i].codepoint));
    }
    hb_buffer_destroy(buffer);
    return ok;
}

int ZuglFontText::MakeGlyph2D(int glyphIndex, ZuglTextGlyph2D *glyph)
{
    if (!m_font || glyphIndex < 0 || glyphIndex >= m_font->m_face->num_glyphs)
        return 0;
    FT_Face face = m_font->m_face;
    if (FT_Load_Glyph(face, FT_UInt(glyphIndex), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
        return 0;
    // A strike embedded in the font arrives as a bitmap already; only other formats, such as
    // outlines, need rendering.
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return 0;
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    // An empty glyph such as a space passes whatever its pixel mode, while grey or colour bitmaps
    // are refused.
    if (bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return 0;
    int width = int(bitmap.width);
    int height = int(bitmap.rows);

    // glBitmap takes rows bottom up, each packed to whole bytes; FreeType
    // gives them top down at its own pitch (negative for bottom-up storage).
    int rowBytes = (width + 7) / 8;
    // A glyph 10 pixels wide takes 2 bytes per row. An empty glyph leaves the vector empty.
    std::vector<unsigned char> rows(size_t(rowBytes) * size_t(height));
    for (int r = 0; r < height; ++r) {
        const unsigned char *source = bitmap.pitch >= 0
                                          ? bitmap.buffer + size_t(r) * size_t(bitmap.pitch)
                                          : bitmap.buffer + size_t(height - 1 - r) * size_t(-bitmap.pitch);
        // The row order is reversed here: with a height of 3, row 0 from the top lands in output
        // row 2.
        std::copy(source, source + rowBytes, rows.begin() + size_t(height - 1 - r) * size_t(rowBytes));
    }

    glyph->m_width = width;
    glyph->m_height = height;
    glyph->m_x_offset = face->glyph->bitmap_left;
    // bitmap_top measures from the baseline up to the top edge, so a top of 7 and a height of 9
    // put the lower edge at -2.
    glyph->m_y_offset = face->glyph->bitmap_top - height;
    glyph->m_x_advance = RoundPixels(face->glyph->advance.x);
    glyph->m_y_advance = RoundPixels(face->glyph->advance.y);

    // The list name is requested after the other steps that can fail, so their early returns have
    // no list to delete.
    unsigned list = glGenLists(1);
    if (!list)
        return 0;
    // glBitmap reads the rows through the unpack settings while the list is compiled. They are set
    // to match the packing above, and the caller's own settings come back with the pop.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glNewList(list, GL_COMPILE);
    // glBitmap subtracts its origin from the raster position, hence the negated offsets. An empty
    // glyph still gets a list, since the call also moves the raster position by the advance. The
    // bits are copied into the list, so the vector may go afterwards.
    glBitmap(width, height, float(-glyph->m_x_offset), float(-glyph->m_y_offset), float(glyph->m_x_advance),
             float(glyph->m_y_advance), rows.empty() ? nullptr : rows.data());
    glEndList();
    glPopClientAttrib();
    glyph->m_list = list;
    return 1;
}
