// GL text whose font the string tables choose by a name key.
#include "text/LcOmWin32GLText.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDeviceContext.h"

namespace
{

LcUComponent s_component;

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits so that it cannot overflow an int. Adding half the divisor
    // before the truncating division rounds: 10 × 90 / 72 is 12.5 and gives (900 + 36) / 72 = 13.
    // The divisor must be positive.
    long long product = (long long)a * b;
    long long half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The family of the font file, as fontconfig names it; empty when unknown.
std::string FamilyOfFile(const char *file)
{
    std::string family;
    if (!file || !*file)
        return family;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return family;
    // A pattern holding nothing but the file path makes the listing below return the installed
    // fonts of that file, with only their family filled in.
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(file));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    FcChar8 *name = nullptr;
    // The name points into the font set's own storage, so it is copied into the string before the
    // set is destroyed.
    if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch &&
        name)
        family = reinterpret_cast<const char *>(name);
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

int LcOmWin32GLText::Initialise()
{
    // The string tables come up before the drawing layer's text, and Terminate takes them down the
    // other way round.
    if (s_component.Initialise("LcOmWin32GLText", nullptr)) {
        LcUResource::Initialise();
        ZuglText::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmWin32GLText::Terminate()
{
    if (s_component.Terminate()) {
        ZuglText::Terminate();
        LcUResource::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmWin32GLText::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32GLText::GetComponent()
{
    return &s_component;
}

std::string LcOmWin32GLText::LookupKey(const char *name, const char *suffix)
{
    std::string key = std::string(name ? name : "") + suffix;
    const unsigned short *text = LcUResource::FindString(key.c_str());
    if (!text)
        return std::string();
    // The table's text is copied because trimming changes it in place.
    LcUWideStringBuffer trimmed(text);
    trimmed.Trim();
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(trimmed.GetString(), &utf8);
    std::string value = utf8.GetString() ? utf8.GetString() : "";
    // The comparison comes after the trim, so a padded USE_DEFAULT counts too; the case must match
    // exactly. Callers see the same empty result for "absent" and for "use the default".
    return value == kUseDefault ? std::string() : value;
}

int LcOmWin32GLText::FaceExists(const char *face)
{
    if (!face || !*face)
        return 0;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return 0;
    // Listing by family does not substitute a near match as fontconfig's matching does, so an
    // empty set means that the family is not installed.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(face));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    int exists = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return exists;
}

int LcOmWin32GLText::ChooseFont(const char *name, const LcOmDeviceContext *dc, LcOmWin32Font *out)
{
    int points = kDefaultPoints;
    std::string face = kDefaultFace;
    int exists = 0;
    if (name) {
        // The order sets the preference: the second name is looked at only when the first is
        // absent, asks for the default or names a face that is not installed.
        for (const char *suffix : {"_font_name", "_font_name2"}) {
            std::string candidate = LookupKey(name, suffix);
            if (!candidate.empty() && FaceExists(candidate.c_str())) {
                face = candidate;
                exists = 1;
                break;
            }
        }
        std::string text = LookupKey(name, "_font_points");
        // atoi gives 0 for text that does not start with a number and ignores what follows one, so
        // "12pt" counts as 12. Zero and negative sizes keep kDefaultPoints.
        int value = text.empty() ? 0 : std::atoi(text.c_str());
        if (value > 0)
            points = value;
    }
    // The face is still kDefaultFace here, since a candidate replaces it only once it is known to
    // be installed.
    if (!exists)
        exists = FaceExists(face.c_str());
    int dpi = dc ? dc->GetLogPixelsY() : LcOmDeviceContext::kDefaultPixelsPerInch;
    out->m_face = face;
    // A point is 1/72 inch: the default 10 points at 96 pixels per inch are 13.3 and give 13
    // pixels.
    out->m_height = MulDiv(points, dpi, 72);
    out->m_bold = 0;
    out->m_italic = 0;
    return exists;
}

LcOmWin32GLText::LcOmWin32GLText(const char *name, LcOmDeviceContext *dc)
    : m_font(new LcOmWin32Font), m_dc(dc)
{
    int exists = ChooseFont(name, dc, m_font);
    // The log shows the height negated, so 13 pixels reads as -13; m_height itself stays positive.
    LcUError::Log("%s LcOmWin32FontCreator::CreateFont face=%s height=%d EXISTS=%s\n", name ? name : "",
                  m_font->m_face.c_str(), -m_font->m_height, exists ? "TRUE" : "FALSE");
    Create();
}

LcOmWin32GLText::LcOmWin32GLText(LcOmWin32Font *font, LcOmDeviceContext *dc) : m_font(font), m_dc(dc)
{
    // A description passed in is used as it stands and deleted by the destructor, so it must come
    // from new and not be shared.
    if (!m_font)
        ChooseFont(nullptr, dc, m_font = new LcOmWin32Font);
    Create();
}

LcOmWin32GLText::~LcOmWin32GLText()
{
    delete m_font;
}

void LcOmWin32GLText::Create()
{
    // Heights beyond what the drawing layer renders are clamped to its range.
    int pixels = m_font->m_height < 1 ? 1 : (m_font->m_height > 1024 ? 1024 : m_font->m_height);
    // The description serves as the request here and is then overwritten with what was really
    // made, so GetFont reports the face and size in use. A requested height of 0 becomes 1, and
    // one of 2000 becomes 1024.
    if (SetFont(m_font->m_face.c_str(), pixels, m_font->m_bold, m_font->m_italic)) {
        m_font->m_face = FamilyOfFile(GetFontFile());
        m_font->m_height = pixels;
    } else {
        LcUError::Log("LcOmWin32GLText: no font for face=%s: %s\n", m_font->m_face.c_str(), GetErrorText());
        // The face is cleared after the log line, which still needs the requested name. The height
        // keeps its requested, unclamped value.
        m_font->m_face.clear();
    }
}

int LcOmWin32GLText::FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs)
{
    // An empty text succeeds at once and leaves glyphs untouched; null still goes to the base
    // class, which decides what it means.
    if (text && !*text)
        return 1;
    return ZuglFontText::FetchGlyphIndices(text, glyphs);
}

int LcOmWin32GLText::MakeGlyph2D(int glyphIndex, ZuglTextGlyph2D *glyph)
{
    return ZuglFontText::MakeGlyph2D(glyphIndex, glyph);
}
