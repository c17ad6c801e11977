// Icon textures, the projection of labelled points and the cursor table.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../TestQtApplication.h"
#include "box/LcLBox3f.h"
#include "text/LcOm2dGLLabel.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmImageList.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmTexture2d.h"
#include "text/LcOmWin32Cursor.h"

namespace
{

// The RGBA pixel of the texture at column x, row y counted from the top of
// the image (texture rows run bottom up).
const unsigned char *TexturePixel(const LcOmTexture2d &texture, int x, int yFromTop)
{
    int row = texture.GetTextureHeight() - 1 - yFromTop;
    return texture.GetPixels().data() + (size_t(row) * size_t(texture.GetTextureWidth()) + size_t(x)) * 4;
}

LcNvCamera OrthographicCamera()
{
    // At the origin looking down -z, seeing x and y from -1 to 1.
    LcNvCamera camera;
    camera.SetProjection(LcNvCamera::eORTHOGRAPHIC);
    camera.SetPosition(LcLPos3f(0.0, 0.0, 0.0));
    camera.SetHeightField(2.0);
    camera.SetAspectRatio(1.0);
    camera.SetNear(1.0);
    camera.SetFar(100.0);
    return camera;
}

LcNvCamera PerspectiveCamera()
{
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0.0, 0.0, 0.0));
    camera.SetNear(1.0);
    camera.SetFar(100.0);
    return camera;
}

} // namespace

TEST(LcOmTexture2d, AFramedIconSitsInTheTopLeftOfAPowerOfTwoTexture)
{
    LcOmImageList list(16, 16);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(10, 200, 30));
    ASSERT_EQ(list.Add(icon), 0);

    const struct
    {
        int framed;
        int image, texture;
        float u;
    } cases[] = {{1, 20, 32, 0.625f}, {0, 16, 16, 1.0f}};
    for (const auto &c : cases) {
        LcOmTexture2d texture;
        ASSERT_EQ(texture.LoadFromImageList(&list, 0, c.framed), 1);
        EXPECT_EQ(texture.GetImageWidth(), c.image);
        EXPECT_EQ(texture.GetImageHeight(), c.image);
        EXPECT_EQ(texture.GetTextureWidth(), c.texture);
        EXPECT_EQ(texture.GetTextureHeight(), c.texture);
        float s[4], t[4];
        for (int i = 0; i < 4; ++i)
            texture.TexCoord(i, &s[i], &t[i]);
        EXPECT_FLOAT_EQ(s[0], 0.0f);
        EXPECT_FLOAT_EQ(t[0], 1.0f);
        EXPECT_FLOAT_EQ(s[1], c.u);
        EXPECT_FLOAT_EQ(t[1], 1.0f);
        EXPECT_FLOAT_EQ(s[2], c.u);
        EXPECT_FLOAT_EQ(t[2], 1.0f - c.u);
        EXPECT_FLOAT_EQ(s[3], 0.0f);
        EXPECT_FLOAT_EQ(t[3], 1.0f - c.u);
    }

    LcOmTexture2d framed(&list, 0);
    // The frame's outline, its fill in the margin, the icon at (2, 2), and
    // the unused part of the texture; alpha is always opaque.
    const struct
    {
        int x, y;
        int r, g, b;
    } pixels[] = {{0, 0, 0, 0, 0},     {19, 19, 0, 0, 0},     {1, 1, 247, 250, 218}, {18, 10, 247, 250, 218},
                  {2, 2, 10, 200, 30}, {17, 17, 10, 200, 30}, {25, 5, 0, 0, 0},      {5, 31, 0, 0, 0}};
    for (const auto &p : pixels) {
        const unsigned char *px = TexturePixel(framed, p.x, p.y);
        EXPECT_EQ(int(px[0]), p.r) << p.x << "," << p.y;
        EXPECT_EQ(int(px[1]), p.g) << p.x << "," << p.y;
        EXPECT_EQ(int(px[2]), p.b) << p.x << "," << p.y;
        EXPECT_EQ(int(px[3]), 255);
    }
}

TEST(LcOmTexture2d, NoIconGivesNoPixels)
{
    LcOmImageList list(16, 16);
    LcOmTexture2d texture;
    EXPECT_EQ(texture.LoadFromImageList(&list, 0, 1), 0);
    EXPECT_EQ(texture.LoadFromImageList(&list, -1, 1), 0);
    EXPECT_EQ(texture.LoadFromImageList(nullptr, 0, 1), 0);
    EXPECT_TRUE(texture.GetPixels().empty());
    EXPECT_EQ(texture.Upload(), 0);
    LcOmImageList empty(0, 16);
    EXPECT_EQ(empty.Add(QImage(4, 4, QImage::Format_ARGB32)), -1);
    EXPECT_EQ(texture.LoadFromImageList(&empty, 0, 0), 0);
}

TEST(LcOm2dGLLabel, AnIconLabelIsTheIconCentredOnItsPixel)
{
    LcOmImageList list(16, 16);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    list.Add(icon);
    LcOmTexture2d framed(&list, 0);
    LcOpHyperlinkProps props;
    LcOm2dGLWndContext context(OrthographicCamera(), 200, 100, 0.0, props);
    LcOm2dGLLabel label;
    // No text (null or empty): the 20 x 20 framed icon around the anchor.
    const unsigned short empty[] = {0};
    for (const unsigned short *text : {static_cast<const unsigned short *>(nullptr), empty}) {
        label.Layout(nullptr, context, text, &framed, 51, 31, 0.25);
        EXPECT_EQ(label.GetLeft(), 41);
        EXPECT_EQ(label.GetTop(), 21);
        EXPECT_EQ(label.GetRight(), 61);
        EXPECT_EQ(label.GetBottom(), 41);
        EXPECT_EQ(label.GetIcon(), &framed);
        EXPECT_DOUBLE_EQ(label.GetDepth(), 0.25);
    }
    label.Reset();
    EXPECT_EQ(label.GetLeft(), 0);
    EXPECT_EQ(label.GetRight(), 0);
    EXPECT_EQ(label.GetBottom(), 0);
    EXPECT_DOUBLE_EQ(label.GetDepth(), 0.0);
}

TEST(LcOm2dGLWndContext, ProjectsPointsInsideTheWindowOnly)
{
    LcOpHyperlinkProps props;
    LcOm2dGLWndContext context(OrthographicCamera(), 200, 100, 0.0, props);
    LcLBox3f none;
    none.MakeEmpty();
    const struct
    {
        LcLPos3f point;
        int ok;
        int x, y;
    } cases[] = {
        {LcLPos3f(0.0, 0.0, -10.0), 1, 100, 50},
        // Exactly on the window's right and top edges.
        {LcLPos3f(1.0, 0.0, -10.0), 1, 200, 50},
        {LcLPos3f(-1.0, 1.0, -10.0), 1, 0, 0},
        {LcLPos3f(1.0001, 0.0, -10.0), 0, 0, 0},
        {LcLPos3f(0.0, -1.5, -10.0), 0, 0, 0},
    };
    for (const auto &c : cases) {
        int x = -1, y = -1;
        double depth = 9.0;
        EXPECT_EQ(context.ProjectPoint(c.point, none, &x, &y, &depth), c.ok)
            << c.point[0] << "," << c.point[1];
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_GE(depth, -1.0);
            EXPECT_LE(depth, 1.0);
        }
    }
}

TEST(LcOm2dGLWndContext, APointBehindTheEyeFails)
{
    LcOpHyperlinkProps props;
    LcOm2dGLWndContext context(PerspectiveCamera(), 100, 100, 0.0, props);
    LcLBox3f none;
    none.MakeEmpty();
    int x = 0, y = 0;
    double depth = 0.0;
    EXPECT_EQ(context.ProjectPoint(LcLPos3f(0.0, 0.0, -10.0), none, &x, &y, &depth), 1);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    // Behind the eye the point would project mirrored into the window.
    EXPECT_EQ(context.ProjectPoint(LcLPos3f(0.0, 0.0, 10.0), none, &x, &y, &depth), 0);
    EXPECT_EQ(context.ProjectPoint(LcLPos3f(0.1, 0.1, 5.0), none, &x, &y, &depth), 0);
    // In the eye's own plane.
    EXPECT_EQ(context.ProjectPoint(LcLPos3f(0.0, 0.0, 0.0), none, &x, &y, &depth), 0);
}

TEST(LcOm2dGLWndContext, LeaderOffsetsMoveThePixelAndDepthNeverPassesTheOverlay)
{
    LcOpHyperlinkProps props;
    props.m_leader_x = 7;
    props.m_leader_y = 3;
    LcOm2dGLWndContext context(OrthographicCamera(), 200, 100, 0.25, props);
    EXPECT_TRUE(context.HasLeader());
    EXPECT_DOUBLE_EQ(context.GetOverlayDepth(), -0.75);
    LcLBox3f none;
    none.MakeEmpty();
    int x = 0, y = 0;
    double depth = 0.0;
    // Just beyond the near plane the depth would be about -1.
    ASSERT_EQ(context.ProjectPoint(LcLPos3f(0.0, 0.0, -1.01), none, &x, &y, &depth), 1);
    EXPECT_EQ(x, 107);
    EXPECT_EQ(y, 47);
    EXPECT_DOUBLE_EQ(depth, -0.75);
}

TEST(LcOm2dGLWndContext, In3DModeALabelComesToTheFrontOfItsItem)
{
    LcOpHyperlinkProps props;
    props.m_3d_mode = 1;
    LcOm2dGLWndContext context3d(OrthographicCamera(), 100, 100, 0.0, props);
    props.m_3d_mode = 0;
    LcOm2dGLWndContext context2d(OrthographicCamera(), 100, 100, 0.0, props);
    // An item from 20 to 40 in front of the eye, labelled at its back.
    LcLBox3f box(LcLPos3f(-0.5, -0.5, -40.0), LcLPos3f(0.5, 0.5, -20.0));
    LcLPos3f back(0.0, 0.0, -39.0);
    int x = 0, y = 0;
    double flat = 0.0, pulled = 0.0, front = 0.0;
    ASSERT_EQ(context2d.ProjectPoint(back, box, &x, &y, &flat), 1);
    ASSERT_EQ(context3d.ProjectPoint(back, box, &x, &y, &pulled), 1);
    ASSERT_EQ(context3d.ProjectPoint(LcLPos3f(0.0, 0.0, -20.0), box, &x, &y, &front), 1);
    // Orthographic depth is linear: -1 at 1, 1 at 100.
    EXPECT_NEAR(flat, -1.0 + 2.0 * (39.0 - 1.0) / 99.0, 1e-9);
    EXPECT_NEAR(pulled, front, 1e-9);
    EXPECT_LT(pulled, flat);
    // A point outside the box keeps its own depth.
    double outside = 0.0;
    ASSERT_EQ(context3d.ProjectPoint(LcLPos3f(0.0, 0.0, -60.0), box, &x, &y, &outside), 1);
    EXPECT_NEAR(outside, -1.0 + 2.0 * 59.0 / 99.0, 1e-9);
}

TEST(LcOm2dGLWndContext, PixelsGoBackToThePointsTheyCameFrom)
{
    LcOpHyperlinkProps props;
    LcOm2dGLWndContext context(PerspectiveCamera(), 100, 80, 0.0, props);
    LcLBox3f none;
    none.MakeEmpty();
    const LcLPos3f point(1.5, -0.75, -12.0);
    int x = 0, y = 0;
    double depth = 0.0;
    ASSERT_EQ(context.ProjectPoint(point, none, &x, &y, &depth), 1);
    // The pixel is rounded down, so the point comes back within a pixel.
    LcLPos3f back = context.UnprojectPixel(x, y, depth);
    EXPECT_NEAR(back[2], point[2], 0.3);
    EXPECT_NEAR(back[0], point[0], 0.3);
    EXPECT_NEAR(back[1], point[1], 0.3);
}

TEST(LcOmWin32Cursor, AMissingCursorIsTheSystemArrow)
{
    TestQtApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Cursor 12 (measure) is resource 195; cursor 13 (hyperlink) 13137 has
    // a hot spot outside its image.
    QImage measure(32, 32, QImage::Format_ARGB32);
    measure.fill(Qt::red);
    measure.setText("HotSpotX", "3");
    measure.setText("HotSpotY", "5");
    ASSERT_TRUE(measure.save(folder.path() + "/zutestcur_cursor_195.png", "PNG"));
    QImage link(16, 16, QImage::Format_ARGB32);
    link.fill(Qt::blue);
    link.setText("HotSpotX", "40");
    link.setText("HotSpotY", "1");
    ASSERT_TRUE(link.save(folder.path() + "/zutestcur_cursor_13137.png", "PNG"));
    // A file that is no image, and a picture cut short (cursor 2, 187).
    {
        FILE *file = fopen((folder.path() + "/zutestcur_cursor_181.png").toUtf8().constData(), "w");
        ASSERT_NE(file, nullptr);
        fputs("not a png", file);
        fclose(file);
        const QString whole = folder.path() + "/whole.png";
        ASSERT_TRUE(measure.save(whole, "PNG"));
        QFile::copy(whole, folder.path() + "/zutestcur_cursor_187.png");
        QFile cut(folder.path() + "/zutestcur_cursor_187.png");
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    // A folder in place of a picture (cursor 3, 182).
    ASSERT_TRUE(QDir(folder.path()).mkdir("zutestcur_cursor_182.png"));

    LcOmResourceModule module("zutestcur", folder.path().toUtf8().constData());
    LcOmWin32Cursor cursors;
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_MEASURE), nullptr);
    cursors.LoadCursors(&module);
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_NONE), nullptr);
    for (int i = 1; i < LcOmWin32Cursor::kNumCursors; ++i) {
        const QCursor *cursor = cursors.GetCursor(LcOpInputEnum::Cursor(i));
        ASSERT_NE(cursor, nullptr) << i;
        if (i == LcOpInputEnum::eCURSOR_MEASURE || i == LcOpInputEnum::eCURSOR_HYPERLINK)
            EXPECT_EQ(cursor->shape(), Qt::BitmapCursor) << i;
        else
            EXPECT_EQ(cursor->shape(), Qt::ArrowCursor) << i;
    }
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_MEASURE)->hotSpot(), QPoint(3, 5));
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_MEASURE)->pixmap().width(), 32);
    // A hot spot outside the image is not taken: Qt's default, the centre.
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_HYPERLINK)->hotSpot(), QPoint(8, 8));
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::Cursor(21)), nullptr);
    // Copies are values; a module-less load gives arrows everywhere.
    LcOmWin32Cursor copy = cursors;
    cursors.LoadCursors(nullptr);
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_MEASURE)->shape(), Qt::ArrowCursor);
    EXPECT_EQ(copy.GetCursor(LcOpInputEnum::eCURSOR_MEASURE)->shape(), Qt::BitmapCursor);
}
