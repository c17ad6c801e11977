// GL text whose face and size the string tables choose, and a label drawn
// with it off screen.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>
#include <vector>

#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "frustum/LcLFrustum3f.h"
#include "matrix/LcLAffine3f.h"
#include "resource/LcUResource.h"
#include "text/LcOm2dGLLabel.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmDeviceContext.h"
#include "text/LcOmImageList.h"
#include "text/LcOmTexture2d.h"
#include "text/LcOmWin32GLText.h"

namespace
{

// The first family fontconfig's own tool names for a pattern, as a user
// would look it up.
std::string FcMatchFamily(const std::string &pattern)
{
    // The pattern sits inside single quotes, so the shell passes its spaces through untouched; a
    // pattern must not hold a single quote itself. The quotes round %{family} keep its braces from
    // the shell in the same way.
    std::string command = "fc-match -f '%{family}' '" + pattern + "'";
    FILE *pipe = popen(command.c_str(), "r");
    // An empty result means no answer. The caller's ASSERT on monoFace turns that into a test
    // failure, and the same happens when the shell starts but cannot find the tool, since nothing
    // is then read from the pipe.
    if (!pipe)
        return std::string();
    std::string out;
    char buffer[256];
    // Each fgets call stores at most 255 characters, so longer output arrives in several pieces
    // that are joined here.
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    // A family can come back with several comma-separated names, and the first one is kept: "A,B"
    // gives "A". Without a comma, find returns npos and substr keeps the whole text.
    return out.substr(0, out.find(','));
}

// Font keys of a name of the test's own, forgotten when the test ends.
class FontKeys
{
public:
    explicit FontKeys(const char *name) : m_name(name) {}
    // Removes the keys that Set really added, so the strings of one case cannot be found by a
    // later case or test.
    ~FontKeys()
    {
        for (const std::string &key : m_keys)
            LcUResource::RemoveString(key.c_str());
    }
    void Set(const char *suffix, const char *utf8)
    {
        // A null leaves the key undefined, which lets a case tell a missing string from one that
        // is present but unusable.
        if (!utf8)
            return;
        std::string key = m_name + suffix;
        std::u16string text;
        // Each byte becomes one UTF-16 unit. That is right for ASCII, which is what the cases
        // pass; a multi-byte character would be split into several units.
        for (const char *p = utf8; *p; ++p)
            text.push_back(char16_t(*p));
        LcUResource::AddString(key.c_str(), reinterpret_cast<const unsigned short *>(text.c_str()));
        m_keys.push_back(key);
    }

private:
    std::string m_name;
    std::vector<std::string> m_keys;
};

// Views a UTF-16 literal as the 16-bit type the text functions take. Nothing is copied, so the
// result lives as long as its argument, and a string literal lasts for the whole program.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

} // namespace

TEST(LcOmWin32GLText, ChoosesTheFirstInstalledFaceOfTheKeys)
{
    LcOmWin32GLText::Initialise();
    const std::string monoFace = FcMatchFamily("DejaVu Sans Mono");
    // The default face is resolved by fontconfig too, so the expected value is the installed
    // family matched to kDefaultFace and not the constant's own spelling.
    const std::string defaultFace = FcMatchFamily(LcOmWin32GLText::kDefaultFace);
    ASSERT_FALSE(monoFace.empty()) << "fc-match is needed";
    const struct
    {
        const char *name;
        const char *name2;
        const char *points;
        std::string face;
        // Pixels at 96 per inch, points * 96 / 72 rounded to nearest: "12" gives 16, and "  20 "
        // gives 26.67, hence 27. The 13 is what 10 points give (13.33), expected wherever the
        // points are absent, zero, USE_DEFAULT or not a number.
        int height;
    } cases[] = {
        {"No Such Face Tk", "DejaVu Sans Mono", nullptr, monoFace, 13},
        // The second key is read: a face other than the default's.
        {"No Such Face Tk", "DejaVu Serif", nullptr, "DejaVu Serif", 13},
        {"DejaVu Sans", "DejaVu Serif", "12", "DejaVu Sans", 16},
        {"  DejaVu Serif  ", nullptr, "  20 ", "DejaVu Serif", 27},
        {"No Such Face Tk", "Nor This One Tk", nullptr, defaultFace, 13},
        {"USE_DEFAULT", "USE_DEFAULT", "USE_DEFAULT", defaultFace, 13},
        {nullptr, nullptr, "0", defaultFace, 13},
        {nullptr, nullptr, "not a number", defaultFace, 13},
    };
    int i = 0;
    for (const auto &c : cases) {
        // A fresh name for each case, such as zutestfont0 with the key zutestfont0_font_name, so
        // no two cases share a key.
        std::string name = "zutestfont" + std::to_string(i++);
        FontKeys keys(name.c_str());
        keys.Set("_font_name", c.name);
        keys.Set("_font_name2", c.name2);
        keys.Set("_font_points", c.points);
        // Declared before the text, which keeps a pointer to it (GetDC returns this address), so
        // it is destroyed after the text.
        LcOmDeviceContext dc(96);
        LcOmWin32GLText text(name.c_str(), &dc);
        // Stops the test before GetFont is dereferenced below.
        ASSERT_TRUE(text.HasFont()) << name;
        EXPECT_EQ(text.GetFont()->m_face, c.face) << name;
        EXPECT_EQ(text.GetFont()->m_height, c.height) << name;
        EXPECT_EQ(text.GetPixelSize(), c.height) << name;
        EXPECT_EQ(text.GetDC(), &dc);
    }
    LcOmWin32GLText::Terminate();
}

TEST(LcOmWin32GLText, PointsBecomePixelsAtTheSurfaceResolution)
{
    // One size of 10 points at several resolutions: 120 dpi gives 16.67, hence 17, and 144 gives
    // 20. A resolution of 0 is expected to act like 96 and give 13, not a font of no height.
    const struct
    {
        int dpi;
        int height;
    } cases[] = {{72, 10}, {96, 13}, {120, 17}, {144, 20}, {0, 13}};
    for (const auto &c : cases) {
        LcOmDeviceContext dc(c.dpi);
        LcOmWin32Font font;
        // With no name there are no keys to read, so the default face and size come out. Here
        // m_face is compared with the constant itself, not with a family resolved by fontconfig.
        LcOmWin32GLText::ChooseFont(nullptr, &dc, &font);
        EXPECT_EQ(font.m_height, c.height) << c.dpi;
        EXPECT_EQ(font.m_face, LcOmWin32GLText::kDefaultFace);
    }
    EXPECT_EQ(LcOmWin32GLText::FaceExists("DejaVu Sans"), 1);
    // Fontconfig offers a nearest match even for an unknown name, so this 0 shows that a
    // substitute does not count as the face existing.
    EXPECT_EQ(LcOmWin32GLText::FaceExists("No Such Face Tk"), 0);
    EXPECT_EQ(LcOmWin32GLText::FaceExists(""), 0);
}

TEST(LcOmWin32GLText, AGivenFontIsOwnedAndUsed)
{
    // Not deleted in this test, because ownership passes to the text constructed from it.
    auto *font = new LcOmWin32Font;
    font->m_face = "DejaVu Serif";
    font->m_height = 30;
    // No device context is needed, as m_height is already in pixels and no points have to be
    // converted.
    LcOmWin32GLText text(font, nullptr);
    EXPECT_EQ(text.GetFont(), font);
    EXPECT_EQ(text.GetFont()->m_face, "DejaVu Serif");
    EXPECT_EQ(text.GetPixelSize(), 30);
    LcUInt32Vector glyphs;
    // The return value reports success, not a count: an empty string still returns 1 and yields no
    // glyphs.
    EXPECT_EQ(text.FetchGlyphIndices(W(u""), &glyphs), 1);
    EXPECT_EQ(glyphs.Size(), 0);
    EXPECT_EQ(text.FetchGlyphIndices(W(u"ab"), &glyphs), 1);
    EXPECT_EQ(glyphs.Size(), 2);
}

TEST(LcOmWin32GLText, ALabelHasInkWhereItIsMeasured)
{
    // The block below ends the life of the GL context, and of the objects that use it, before
    // Terminate is called.
    ZuglOffscreenContext::Initialise();
    {
        const int width = 240, height = 120;
        ZuglOffscreenContext gl;
        ASSERT_EQ(gl.Create(width, height), 1) << gl.GetErrorText();
        glViewport(0, 0, width, height);
        // White is the background that the pixel scan relies on: a pixel that is not exactly 255,
        // 255, 255 counts as painted.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);

        LcOmWin32Font *font = new LcOmWin32Font;
        font->m_face = "DejaVu Sans Mono";
        font->m_height = 20;
        LcOmWin32GLText text(font, nullptr);
        ASSERT_TRUE(text.HasFont());
        LcOpHyperlinkProps props;
        LcNvCamera camera;
        LcOm2dGLWndContext context(camera, width, height, 0.0, props);
        ASSERT_TRUE(context.Is2DMode());

        const unsigned short *string = W(u"Tk label");
        LcOm2dGLLabel label;
        // Layout fixes the label's rectangle and text origin, so it has to come before the getters
        // and Draw.
        label.Layout(&text, context, string, nullptr, 100, 60, 0.5);
        int minX, maxX, minY, maxY, firstX, firstY;
        text.GetRect2D(string, &minX, &maxX, &minY, &maxY, &firstX, &firstY);
        // The rectangle is the measured text box plus one margin on each side, hence twice
        // kTextMargin in both directions.
        EXPECT_EQ(label.GetRight() - label.GetLeft(), maxX - minX + 2 * LcOm2dGLLabel::kTextMargin);
        EXPECT_EQ(label.GetBottom() - label.GetTop(), maxY - minY + 2 * LcOm2dGLLabel::kTextMargin);

        // The calls nest: the projection pushed by PushOrtho is popped first, then glPopAttrib
        // undoes the attributes saved by BeginOverlayState.
        context.BeginOverlayState();
        context.PushOrtho();
        label.Draw(&text, string, context);
        context.PopOrtho();
        glPopAttrib();
        text.ClearOpenGLState(0);
        // Also checks the nesting, since popping an empty matrix or attribute stack raises a GL
        // error.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ZuglImage image;
        ASSERT_EQ(gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        // The measured text box in image rows (top down): the pen starts at
        // the label's centre moved by the text origin (y up).
        const int penX = (label.GetLeft() + label.GetRight()) / 2 + label.GetTextOriginX();
        // Label coordinates count rows downwards and GL counts upwards, so the centre is flipped
        // before the origin is added. With a centre at row 60 of 120 and an origin of -5, the pen
        // is at 120 - 60 - 5 = 55.
        const int penYUp = height - (label.GetTop() + label.GetBottom()) / 2 + label.GetTextOriginY();
        const int inkLeft = penX + minX, inkRight = penX + maxX;
        // Flips back to rows, so maxY gives the top edge. With the pen at 55 and maxY of 15, the
        // top is row 120 - 70 = 50.
        const int inkTop = height - (penYUp + maxY), inkBottom = height - (penYUp + minY);
        int inkInside = 0, inkInMargin = 0, paintOutside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                // The limit of 80 counts the solid parts of the strokes; the pale fill and faint
                // antialiased edges stay above it.
                const bool dark = p[0] < 80 && p[1] < 80 && p[2] < 80;
                const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
                // Left and top belong to the rectangle, right and bottom do not.
                const bool inRect = x >= label.GetLeft() && x < label.GetRight() && y >= label.GetTop() &&
                                    y < label.GetBottom();
                // The outline's own pixels, one pixel either side of the edges.
                const bool onOutline = x <= label.GetLeft() + 1 || x >= label.GetRight() - 2 ||
                                       y <= label.GetTop() + 1 || y >= label.GetBottom() - 2;
                // Reaches one pixel past the box on each side, so rounding by a pixel is not
                // counted as ink in the margin.
                const bool inInk = x >= inkLeft - 1 && x <= inkRight && y >= inkTop - 1 && y <= inkBottom;
                // A ring one pixel wide round the rectangle is left out of both counts, because
                // the outline may spill into it. Beyond the ring, whatever is not white is counted
                // as stray paint.
                if (!inRect && !(x >= label.GetLeft() - 1 && x <= label.GetRight() &&
                                 y >= label.GetTop() - 1 && y <= label.GetBottom()))
                    paintOutside += !white;
                else if (inRect && !onOutline && dark)
                    (inInk ? inkInside : inkInMargin) += 1;
            }
        }
        EXPECT_GT(inkInside, 20);
        // Text drawn upside down or shifted from its measured place would leave dark pixels here,
        // even though inkInside could still pass.
        EXPECT_EQ(inkInMargin, 0);
        EXPECT_EQ(paintOutside, 0);
        // The label's fill colour inside the margin.
        const unsigned char *fill =
            image.GetPixel(label.GetLeft() + 2, (label.GetTop() + label.GetBottom()) / 2);
        EXPECT_NEAR(fill[0], 247, 1);
        EXPECT_NEAR(fill[1], 250, 1);
        EXPECT_NEAR(fill[2], 217, 1);
    }
    ZuglOffscreenContext::Terminate();
}

TEST(LcOm2dGLLabel, AnIconLabelShowsTheIconUprightInItsFrame)
{
    ZuglOffscreenContext::Initialise();
    {
        const int width = 64, height = 64;
        ZuglOffscreenContext gl;
        ASSERT_EQ(gl.Create(width, height), 1) << gl.GetErrorText();
        glViewport(0, 0, width, height);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);

        // Red in the icon's top-left quarter, green elsewhere.
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(QColor(0, 255, 0));
        {
            // The painter must be destroyed before the image is handed on, so that painting has
            // ended; the block does that.
            QPainter painter(&icon);
            // Colouring a single quarter makes the icon asymmetric, so a flip in either direction
            // moves the red and fails the pixel checks.
            painter.fillRect(0, 0, 8, 8, QColor(255, 0, 0));
        }
        LcOmImageList list(16, 16);
        // Add returns the index of the new image, the same 0 that the texture is given next.
        ASSERT_EQ(list.Add(icon), 0);
        LcOmTexture2d texture(&list, 0);
        LcOpHyperlinkProps props;
        LcOm2dGLWndContext context(LcNvCamera(), width, height, 0.0, props);
        LcOm2dGLLabel label;
        // With no text, the label takes its size from the icon: 16 pixels plus 2 on each side
        // makes 20. Centred on (30, 20), it covers columns 20 to 39 and rows 10 to 29.
        label.Layout(nullptr, context, nullptr, &texture, 30, 20, 0.0);
        ASSERT_EQ(label.GetLeft(), 20);
        ASSERT_EQ(label.GetTop(), 10);

        context.BeginOverlayState();
        context.PushOrtho();
        label.Draw(nullptr, nullptr, context);
        context.PopOrtho();
        glPopAttrib();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ZuglImage image;
        ASSERT_EQ(gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        const struct
        {
            // Column and row from the top left. The icon starts at (22, 12), so its red quarter
            // ends at 22 + 7 = 29 and green begins at column 30.
            int x, y;
            int r, g, b;
        } pixels[] = {
            {20, 10, 0, 0, 0},                            // the frame's corner
            {21, 11, 247, 250, 218},                      // its fill
            {22, 12, 255, 0, 0},                          // the icon's top-left
            {29, 19, 255, 0, 0},     {30, 12, 0, 255, 0}, // its top-right
            {22, 20, 0, 255, 0},                          // its bottom-left
            {37, 27, 0, 255, 0},                          // its bottom-right corner
            {39, 29, 0, 0, 0},                            // the frame's far corner
            {40, 30, 255, 255, 255},                      // outside
            {19, 9, 255, 255, 255},
        };
        for (const auto &p : pixels) {
            const unsigned char *px = image.GetPixel(p.x, p.y);
            // The cast makes a failure print a number, not a character.
            EXPECT_EQ(int(px[0]), p.r) << p.x << "," << p.y;
            EXPECT_EQ(int(px[1]), p.g) << p.x << "," << p.y;
            EXPECT_EQ(int(px[2]), p.b) << p.x << "," << p.y;
        }
    }
    ZuglOffscreenContext::Terminate();
}

TEST(LcOm2dGLLabel, ALeaderRunsFromTheLabelToItsPoint)
{
    ZuglOffscreenContext::Initialise();
    {
        const int width = 64, height = 64;
        ZuglOffscreenContext gl;
        ASSERT_EQ(gl.Create(width, height), 1) << gl.GetErrorText();
        glViewport(0, 0, width, height);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);

        // The camera's own projection, as the view is drawn with.
        LcNvCamera camera;
        LcLFrustum3f frustum;
        ASSERT_EQ(camera.Frustum(&frustum, 0.0), 1);
        LcLAffine3f view;
        LcLMatrix4f projection;
        frustum.GetMatrices(&view, &projection);
        double matrix[16];
        // glLoadMatrixd reads 16 values column by column, so each row of projection becomes a GL
        // column. Copying in plain order suits a matrix that multiplies row vectors; transposing
        // here would break the projection.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix[r * 4 + c] = projection[r][c];
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        // The label 20 pixels above the pixel of its point.
        LcOpHyperlinkProps props;
        props.m_leader_y = 20;
        LcOm2dGLWndContext context(camera, width, height, 0.001, props);
        ASSERT_TRUE(context.HasLeader());
        const LcLPos3f anchor(0.0, 0.0, -4.0);
        LcLBox3f none;
        none.MakeEmpty();
        int x = 0, y = 0;
        double depth = 0.0;
        // The anchor lies on the view axis and projects to the middle of the surface, (32, 32).
        // The leader offset of 20 then raises the label to row 32 - 20 = 12.
        ASSERT_EQ(context.ProjectPoint(anchor, none, &x, &y, &depth), 1);
        EXPECT_EQ(x, 32);
        EXPECT_EQ(y, 12);
        // The icon merely gives the label a size. Draw is not called in this test, so paint found
        // later comes from the leader.
        LcOmImageList list(8, 8);
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::white);
        list.Add(icon);
        LcOmTexture2d texture(&list, 0);
        LcOm2dGLLabel label;
        label.Layout(nullptr, context, nullptr, &texture, x, y, depth);

        context.BeginOverlayState();
        context.PushEyeRotation();
        label.DrawLeader(context, anchor);
        // PushEyeRotation leaves a modelview matrix pushed, and glPopMatrix acts on the current
        // mode, so the mode is set explicitly first.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ZuglImage image;
        ASSERT_EQ(gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        auto painted = [&image](int px, int py) {
            const unsigned char *p = image.GetPixel(px, py);
            return !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        };
        // Down the leader from the label to its point, nothing beside it.
        for (int py : {14, 20, 26, 30})
            EXPECT_TRUE(painted(32, py)) << py;
        // Eight pixels either side of column 32 is beyond the leader's half width of 5 at its
        // widest.
        for (int py : {14, 20, 26, 30}) {
            EXPECT_FALSE(painted(24, py)) << py;
            EXPECT_FALSE(painted(40, py)) << py;
        }
        // Its base is 10 pixels wide at the label's centre, and it ends at
        // the point.
        EXPECT_TRUE(painted(28, 12));
        // Columns 28 and 36 are 4 pixels from the centre, just inside that half width of 5.
        EXPECT_TRUE(painted(36, 12));
        // Four rows below the anchor's row 32, so a leader running past its point would show here.
        EXPECT_FALSE(painted(32, 36));
    }
    ZuglOffscreenContext::Terminate();
}
