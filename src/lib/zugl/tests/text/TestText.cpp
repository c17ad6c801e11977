// GL text: the glyph cache and its measuring with glyphs of known metrics,
// and a real system font measured and drawn on an off-screen context.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "text/ZuglFontText.h"
#include "text/ZuglText.h"

namespace
{

std::string PicturePath(const std::string &name)
{
    std::string folder = std::string(TK_BINARY_DIR) + "/test-pictures";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

std::u16string U(const char16_t *text)
{
    return std::u16string(text);
}
const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Glyph index = character code; every glyph is 5 × 7 with offsets (0, -2)
// and advance (6, 0) unless given other metrics. Glyphs listed in m_fail
// cannot be made (as often as their count says; -1 for always). When a
// context is current, each glyph's list draws a filled bitmap.
class FakeText : public ZuglText
{
public:
    int FetchGlyphIndices(const unsigned short *text, LcUInt32Vector *glyphs) override
    {
        for (; *text; ++text)
            glyphs->PushBack(*text);
        return 1;
    }

    int MakeGlyph2D(int index, ZuglTextGlyph2D *glyph) override
    {
        ++m_made[index];
        auto fail = m_fail.find(index);
        if (fail != m_fail.end() && fail->second != 0) {
            if (fail->second > 0)
                --fail->second;
            return 0;
        }
        auto metrics = m_metrics.find(index);
        ZuglTextGlyph g;
        g.m_width = 5;
        g.m_height = 7;
        g.m_y_offset = -2;
        g.m_x_advance = 6;
        if (metrics != m_metrics.end())
            g = metrics->second;
        static_cast<ZuglTextGlyph &>(*glyph) = g;
        if (m_lists) {
            glyph->m_list = glGenLists(1);
            static const unsigned char ones[64] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glNewList(glyph->m_list, GL_COMPILE);
            glBitmap(g.m_width, g.m_height, float(-g.m_x_offset), float(-g.m_y_offset), float(g.m_x_advance),
                     float(g.m_y_advance), ones);
            glEndList();
        }
        return 1;
    }

    std::map<int, int> m_made;
    std::map<int, int> m_fail;
    std::map<int, ZuglTextGlyph> m_metrics;
    int m_lists = 0;
};

struct Rect
{
    int minX, maxX, minY, maxY, firstX, firstY;
    bool operator==(const Rect &o) const
    {
        return minX == o.minX && maxX == o.maxX && minY == o.minY && maxY == o.maxY && firstX == o.firstX &&
               firstY == o.firstY;
    }
};

Rect Measure(ZuglText &text, const std::u16string &s)
{
    Rect r = {-99, -99, -99, -99, -99, -99};
    text.GetRect2D(W(s), &r.minX, &r.maxX, &r.minY, &r.maxY, &r.firstX, &r.firstY);
    return r;
}

std::ostream &operator<<(std::ostream &out, const Rect &r)
{
    return out << "x " << r.minX << ".." << r.maxX << " y " << r.minY << ".." << r.maxY << " first "
               << r.firstX << "," << r.firstY;
}

} // namespace

TEST(ZuglText, MeasuresLoadedGlyphsOnly)
{
    FakeText text;
    ZuglTextGlyph wide;
    wide.m_width = 10;
    wide.m_height = 12;
    wide.m_x_offset = -1;
    wide.m_y_offset = 3;
    wide.m_x_advance = 11;
    wide.m_y_advance = 1;
    text.m_metrics['W'] = wide;
    text.m_fail['x'] = -1;
    struct Case
    {
        const char16_t *text;
        Rect rect;
    } cases[] = {
        {u"", {0, 0, 0, 0, 0, 0}},
        {u"x", {0, 0, 0, 0, 0, 0}},
        {u"a", {0, 5, -2, 5, 0, -2}},
        {u"ab", {0, 11, -2, 5, 0, -2}},
        // Unloadable glyphs neither count nor move the pen.
        {u"xaxbx", {0, 11, -2, 5, 0, -2}},
        // The first glyph's own offsets; the pen carries y advances too.
        {u"Wa", {-1, 16, -1, 15, -1, 3}},
        {u"aW", {0, 15, -2, 15, 0, -2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Measure(text, U(c.text)), c.rect) << std::string(U(c.text).begin(), U(c.text).end());
}

TEST(ZuglText, MakesEachGlyphOnceAndRetriesFailures)
{
    FakeText text;
    text.m_fail['b'] = 1; // fails once
    EXPECT_EQ(text.GetCacheSize(), 0);
    text.Load2D(W(U(u"aba")));
    EXPECT_EQ(text.m_made['a'], 1);
    EXPECT_EQ(text.m_made['b'], 1);
    EXPECT_EQ(text.GetCacheSize(), 'b' + 1);
    EXPECT_NE(text.GetGlyph2D('a'), nullptr);
    EXPECT_EQ(text.GetGlyph2D('b'), nullptr);
    // The failed glyph is tried again on its next use.
    EXPECT_EQ(Measure(text, U(u"abab")), (Rect{0, 23, -2, 5, 0, -2}));
    EXPECT_EQ(text.m_made['b'], 2);
    EXPECT_NE(text.GetGlyph2D('b'), nullptr);
    EXPECT_EQ(text.GetGlyph2D('c'), nullptr);
    EXPECT_EQ(text.GetGlyph2D(100000), nullptr);
    EXPECT_EQ(text.GetGlyph2D(-1), nullptr);
    EXPECT_EQ(text.LoadGlyph2D(-5), nullptr);
    Measure(text, U(u"abab"));
    text.Load2D(char16_t('a'));
    EXPECT_EQ(text.m_made['a'], 1);
    EXPECT_EQ(text.m_made['b'], 2);

    // A copy holds its own records with the same values.
    FakeText copy;
    copy = text;
    ASSERT_NE(copy.GetGlyph2D('a'), nullptr);
    EXPECT_NE(copy.GetGlyph2D('a'), text.GetGlyph2D('a'));
    EXPECT_EQ(copy.GetGlyph2D('a')->m_x_advance, 6);
    EXPECT_EQ(copy.GetGlyph2D('c'), nullptr);

    text.ClearOpenGLState(1);
    EXPECT_EQ(text.GetCacheSize(), 0);
    text.Load2D(char16_t('a'));
    EXPECT_EQ(text.m_made['a'], 2);
    EXPECT_NE(copy.GetGlyph2D('a'), nullptr);
}

class ZuglTextDrawTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 80;

    static void SetUpTestSuite() { ZuglOffscreenContext::Initialise(); }
    static void TearDownTestSuite() { ZuglOffscreenContext::Terminate(); }

    void SetUp() override
    {
        if (!m_context.Create(kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_context.GetErrorText();
        // One unit per pixel, origin at the lower left.
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }

    // Lit pixels inside and outside the box [x0, x1) × [y0, y1), y from the bottom.
    void Count(const ZuglImage &image, int x0, int x1, int y0, int y1, int *inside, int *outside)
    {
        *inside = *outside = 0;
        for (int row = 0; row < image.GetHeight(); ++row)
            for (int x = 0; x < image.GetWidth(); ++x) {
                if (!image.GetPixel(x, row)[0])
                    continue;
                int y = image.GetHeight() - 1 - row;
                if (x >= x0 && x < x1 && y >= y0 && y < y1)
                    ++*inside;
                else
                    ++*outside;
            }
    }

    ZuglOffscreenContext m_context;
};

TEST_F(ZuglTextDrawTest, DrawsEachGlyphFromItsListAndClearsThem)
{
    FakeText text;
    text.m_lists = 1;
    text.m_fail['x'] = -1;
    glRasterPos2i(10, 20);
    text.Draw2D(W(U(u"axb")));
    glRasterPos2i(10, 40);
    text.Draw2D(W(U(u"axb")));
    EXPECT_EQ(text.m_made['a'], 1);
    EXPECT_EQ(text.m_made['b'], 1);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    // Two 5 × 7 blocks per line, the second one advance (6) further: the
    // failed glyph in between is skipped without moving the pen.
    int inside = 0, outside = 0;
    Count(image, 10, 21, 18, 25, &inside, &outside);
    EXPECT_EQ(inside, 70);
    EXPECT_EQ(outside, 70);
    EXPECT_EQ(image.GetPixel(15, kHeight - 1 - 20)[0], 0); // the gap between them

    unsigned list = text.GetGlyph2D('a')->m_list;
    ASSERT_NE(list, 0u);
    // Without the context the lists are left alone; with it they go.
    FakeText copy(text);
    text.ClearOpenGLState(1);
    EXPECT_TRUE(glIsList(list));
    EXPECT_EQ(copy.GetGlyph2D('a')->m_list, list);
    copy.ClearOpenGLState(0);
    EXPECT_FALSE(glIsList(list));
    // The next draw makes the glyphs again.
    glRasterPos2i(100, 20);
    text.Draw2D(W(U(u"a")));
    EXPECT_EQ(text.m_made['a'], 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

class ZuglFontTextTest : public ZuglTextDrawTest
{
protected:
    void SetUp() override
    {
        ZuglTextDrawTest::SetUp();
        if (IsSkipped())
            return;
        if (!m_text.SetFont("DejaVu Sans", 24))
            GTEST_SKIP() << "no system font: " << m_text.GetErrorText();
    }
    void TearDown() override { m_text.ClearOpenGLState(0); }

    ZuglFontText m_text;
};

TEST_F(ZuglFontTextTest, MeasuresALabelWithTheFontsHeight)
{
    EXPECT_NE(std::string(m_text.GetFontFile()).find("DejaVuSans"), std::string::npos)
        << m_text.GetFontFile();
    int ascent = m_text.GetAscent(), descent = m_text.GetDescent(), line = m_text.GetLineHeight();
    EXPECT_GE(ascent, 18);
    EXPECT_LE(ascent, 26);
    EXPECT_GE(descent, 3);
    EXPECT_LE(descent, 8);
    EXPECT_GE(line, ascent + descent - 1);
    EXPECT_LE(line, 24 * 3 / 2);

    Rect label = Measure(m_text, U(u"Label gy 42"));
    // Wider than a glyph per character at half the size; within the line.
    EXPECT_GT(label.maxX - label.minX, 11 * 8);
    EXPECT_LT(label.maxX - label.minX, 11 * 24);
    EXPECT_LE(label.maxY, ascent + 1);
    EXPECT_LT(label.minY, 0); // g and y descend
    EXPECT_GE(label.minY, -descent - 1);
    EXPECT_GT(label.maxY - label.minY, 24 / 2);

    // Capital letters stand on the baseline; more text is wider.
    Rect caps = Measure(m_text, U(u"HI"));
    EXPECT_EQ(caps.minY, 0);
    EXPECT_GT(caps.maxY, 24 / 2);
    EXPECT_LT(caps.maxX, Measure(m_text, U(u"HIH")).maxX);
    EXPECT_EQ(Measure(m_text, U(u"")), (Rect{0, 0, 0, 0, 0, 0}));
}

TEST_F(ZuglFontTextTest, DrawsALabelInsideItsMeasuredBox)
{
    const std::u16string label = U(u"Label gy 42");
    Rect r = Measure(m_text, label);
    const int x0 = 20, y0 = 30;
    glRasterPos2i(x0, y0);
    m_text.Draw2D(W(label));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    image.WritePNG(PicturePath("text-label").c_str());
    int inside = 0, outside = 0;
    Count(image, x0 + r.minX, x0 + r.maxX, y0 + r.minY, y0 + r.maxY, &inside, &outside);
    EXPECT_EQ(outside, 0);
    // Strokes cover a good part of the box but far from all of it.
    int box = (r.maxX - r.minX) * (r.maxY - r.minY);
    EXPECT_GT(inside, box / 10);
    EXPECT_LT(inside, box / 2);
    // The raster position has moved by the text's advance.
    GLint position[4] = {};
    glGetIntegerv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_GE(position[0], x0 + r.maxX - 3);
    EXPECT_EQ(position[1], y0);
}

TEST_F(ZuglFontTextTest, GivesGlyphsInDisplayOrder)
{
    LcUInt32Vector latin, alef, bet, hebrew;
    ASSERT_EQ(m_text.FetchGlyphIndices(W(U(u"AVA")), &latin), 1);
    ASSERT_EQ(latin.Size(), 3);
    EXPECT_EQ(latin[0], latin[2]);
    EXPECT_NE(latin[0], latin[1]);
    EXPECT_NE(latin[0], 0); // not the missing glyph
    // Hebrew is written right to left: its first letter is shown last.
    ASSERT_EQ(m_text.FetchGlyphIndices(W(U(u"\u05d0")), &alef), 1);
    ASSERT_EQ(m_text.FetchGlyphIndices(W(U(u"\u05d1")), &bet), 1);
    ASSERT_EQ(m_text.FetchGlyphIndices(W(U(u"\u05d0\u05d1")), &hebrew), 1);
    ASSERT_EQ(hebrew.Size(), 2);
    ASSERT_EQ(alef.Size(), 1);
    ASSERT_EQ(bet.Size(), 1);
    EXPECT_EQ(hebrew[0], bet[0]);
    EXPECT_EQ(hebrew[1], alef[0]);
    // Appends to what the vector holds.
    ASSERT_EQ(m_text.FetchGlyphIndices(W(U(u"A")), &latin), 1);
    EXPECT_EQ(latin.Size(), 4);
}

TEST_F(ZuglFontTextTest, WithoutAFontNothingIsMadeOrDrawn)
{
    ZuglFontText none;
    LcUInt32Vector glyphs;
    EXPECT_EQ(none.FetchGlyphIndices(W(U(u"abc")), &glyphs), 0);
    EXPECT_EQ(none.LoadGlyph2D(36), nullptr);
    EXPECT_EQ(none.GetAscent(), 0);
    EXPECT_EQ(none.SetFont("DejaVu Sans", 0), 0);
    EXPECT_STRNE(none.GetErrorText(), "");
    EXPECT_EQ(none.SetFont("DejaVu Sans", 5000), 0);
    EXPECT_EQ(none.HasFont(), 0);
    glRasterPos2i(10, 10);
    none.Draw2D(W(U(u"abc")));
    EXPECT_EQ(m_text.FetchGlyphIndices(nullptr, &glyphs), 0);
    // A glyph index the font does not have is refused.
    EXPECT_EQ(m_text.LoadGlyph2D(100000), nullptr);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    int inside = 0, outside = 0;
    Count(image, 0, 0, 0, 0, &inside, &outside);
    EXPECT_EQ(outside, 0);

    // A copy shares the font and draws the same.
    ZuglFontText copy(m_text);
    Rect a = Measure(copy, U(u"copy"));
    Rect b = Measure(m_text, U(u"copy"));
    EXPECT_EQ(a, b);
    EXPECT_GT(a.maxX, 0);
    copy.ClearOpenGLState(1);
}
