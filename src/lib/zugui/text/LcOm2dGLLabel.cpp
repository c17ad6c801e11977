// Layout and drawing of one label over the view.
#include "text/LcOm2dGLLabel.h"

#include <GL/gl.h>

#include <cstdlib>

#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmTexture2d.h"
#include "text/ZuglText.h"

// Places one label's rectangle around a pixel and draws it with OpenGL as a framed text box or a
// textured icon, plus an optional triangular leader. Layout must run first: it stores the
// rectangle, depth, icon and pen offset that the const drawing methods read. The string is not
// stored, so Draw needs the one Layout measured. The rectangle is kept y down, and Draw flips it
// against the window height.
void LcOm2dGLLabel::Reset()
{
    m_left = m_top = m_right = m_bottom = 0;
    m_depth = 0.0;
}

void LcOm2dGLLabel::Layout(ZuglText *text, const LcOm2dGLWndContext &, const unsigned short *string,
                           const LcOmTexture2d *icon, int anchorX, int anchorY, double depth)
{
    m_depth = depth;
    m_icon = icon;
    m_text_x = m_text_y = 0;
    if (!string || !*string || !text) {
        int width = icon ? icon->GetImageWidth() : 0;
        int height = icon ? icon->GetImageHeight() : 0;
        // The right edge is left plus width, so odd sizes keep their full extent: a 15 pixel wide
        // icon at anchorX 100 spans 93 to 108. With no icon either, the rectangle collapses onto
        // the anchor.
        m_left = anchorX - width / 2;
        m_top = anchorY - height / 2;
        m_right = m_left + width;
        m_bottom = m_top + height;
        return;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, firstX = 0, firstY = 0;
    text->GetRect2D(string, &minX, &maxX, &minY, &maxY, &firstX, &firstY);
    int width = maxX - minX + 2 * kTextMargin;
    int height = maxY - minY + 2 * kTextMargin;
    m_left = anchorX - width / 2;
    m_top = anchorY - height / 2;
    m_right = m_left + width;
    m_bottom = m_top + height;
    // The pen starts so that the text's extent sits inside the margin: its
    // left edge kTextMargin from the rectangle's left, its bottom
    // kTextMargin above the rectangle's bottom (y up from the centre).
    const int centreX = (m_left + m_right) / 2;
    const int centreY = (m_top + m_bottom) / 2;
    // For a text extent of x 0 to 40 and y -3 to 9 at anchor (100, 50), the rectangle is 76 to 124
    // by 40 to 60 and the pen offset is (-20, -3).
    m_text_x = m_left + kTextMargin - minX - centreX;
    m_text_y = centreY - m_bottom + kTextMargin - minY;
}

void LcOm2dGLLabel::Draw(ZuglText *text, const unsigned short *string,
                         const LcOm2dGLWndContext &context) const
{
    const int h = context.GetHeight();
    // PushOrtho's projection leaves z unchanged, so this value is already the normalised depth.
    const double z = context.Is2DMode() ? context.GetOverlayDepth() : m_depth;
    const double left = m_left, right = m_right;
    const double top = h - m_top, bottom = h - m_bottom;
    if (context.Is2DMode())
        glDepthFunc(GL_ALWAYS);
    // The same test as in Layout, so the rectangle matches what is drawn; a text takes precedence
    // over an icon.
    if (string && *string && text) {
        if (context.Is3DMode())
            glEnable(GL_POLYGON_OFFSET_FILL);
        // In 3D mode the offset pushes the fill slightly back, so the frame and text at the same z
        // pass the depth test. In 2D mode the offset is not enabled here and the depth test is
        // switched off after the fill instead.
        glPolygonOffset(1.0f, 1.0f);
        glColor3f(kFill[0], kFill[1], kFill[2]);
        glBegin(GL_QUADS);
        glVertex3d(left, bottom, z);
        glVertex3d(right, bottom, z);
        glVertex3d(right, top, z);
        glVertex3d(left, top, z);
        glEnd();
        if (context.Is2DMode())
            glDisable(GL_DEPTH_TEST);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        // Must precede glRasterPos3d, which latches the current colour for the bitmaps that
        // follow.
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_STRIP);
        glVertex3d(left, bottom, z);
        glVertex3d(right, bottom, z);
        glVertex3d(right, top, z);
        glVertex3d(left, top, z);
        glVertex3d(left, bottom, z);
        glEnd();
        // The raster position is set at the centre, which is inside the
        // window, and moved to the pen start by an empty bitmap, so a text
        // that starts outside the window is still drawn.
        glRasterPos3d((m_left + m_right) / 2, h - (m_top + m_bottom) / 2, z);
        // Layout measured the offsets from this same integer centre; rounding it differently here
        // would shift the text inside its frame.
        glBitmap(0, 0, 0.0f, 0.0f, float(m_text_x), float(m_text_y), nullptr);
        text->Draw2D(string);
        if (context.Is2DMode())
            glEnable(GL_DEPTH_TEST);
    } else if (m_icon) {
        glEnable(GL_TEXTURE_2D);
        m_icon->Upload();
        float s[4], t[4];
        for (int i = 0; i < 4; ++i)
            m_icon->TexCoord(i, &s[i], &t[i]);
        glBegin(GL_QUADS);
        // Texture corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left, while the
        // quad starts at the bottom left.
        glTexCoord2f(s[3], t[3]);
        glVertex3d(left, bottom, z);
        glTexCoord2f(s[2], t[2]);
        glVertex3d(right, bottom, z);
        glTexCoord2f(s[1], t[1]);
        glVertex3d(right, top, z);
        glTexCoord2f(s[0], t[0]);
        glVertex3d(left, top, z);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    if (context.Is2DMode())
        glDepthFunc(GL_LESS);
}

void LcOm2dGLLabel::DrawLeader(const LcOm2dGLWndContext &context, const LcLPos3f &anchor) const
{
    const double depth = context.Is2DMode() ? context.GetOverlayDepth() : m_depth;
    const double cx = (m_left + m_right) / 2.0;
    const double cy = (m_top + m_bottom) / 2.0;
    // The base lies across the leader: along x when the leader runs mostly
    // vertically, along y otherwise.
    const bool alongX = std::abs(context.GetLeaderY()) >= std::abs(context.GetLeaderX());
    // With leader offsets (10, 40) and a centre of (100, 50) the base runs from x 95 to 105; with
    // (40, 10) it runs from y 45 to 55. Equal offsets choose x.
    const double dx = alongX ? kLeaderHalfBase : 0.0;
    const double dy = alongX ? 0.0 : kLeaderHalfBase;
    const LcLVec3f &eye = context.GetEyeOffset();
    // Adding the eye offset makes the points relative to the eye, as the rotation-only modelview
    // expects. PushEyeRotation sets that offset, so it has to run before this.
    LcLPos3f base1 = context.UnprojectPixel(cx - dx, cy - dy, depth) + eye;
    LcLPos3f base2 = context.UnprojectPixel(cx + dx, cy + dy, depth) + eye;
    LcLPos3f tip = anchor + eye;

    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glColor3f(kFill[0], kFill[1], kFill[2]);
    glBegin(GL_TRIANGLES);
    glVertex3d(base1[0], base1[1], base1[2]);
    glVertex3d(tip[0], tip[1], tip[2]);
    glVertex3d(base2[0], base2[1], base2[2]);
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColor3f(0.0f, 0.0f, 0.0f);
    // The strip leaves the base side open, so no line is drawn across the leader where it meets
    // the label.
    glBegin(GL_LINE_STRIP);
    glVertex3d(base2[0], base2[1], base2[2]);
    glVertex3d(tip[0], tip[1], tip[2]);
    glVertex3d(base1[0], base1[1], base1[2]);
    glEnd();
}
