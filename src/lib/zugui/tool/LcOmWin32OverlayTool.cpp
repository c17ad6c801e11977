/*
 * Draws overlay lines one per call, each in its own overlay context, while the line position
 * carried between calls stacks them. DrawDisplayText measures the text, asks PlaceLine for the pen
 * row and draws there, so the order of the calls decides the order on screen. The font pair is
 * prepared for each line, and its window part is released in the destructor.
 */
#include "tool/LcOmWin32OverlayTool.h"

#include <GL/gl.h>

#include <algorithm>

#include "error/LcUComponent.h"
#include "options/LcOpHyperlinkProps.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmWin32GLText.h"
#include "viewer/LcOpKernelViewer.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOmWin32OverlayTool::LcOmWin32OverlayTool(LcOpKernelTool *kernel) : LcOpOverlayTool(kernel) {}

LcOmWin32OverlayTool::~LcOmWin32OverlayTool()
{
    m_font.ReleaseWindow();
}

int LcOmWin32OverlayTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32OverlayTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpOverlayTool::Initialise();
    return 1;
}

int LcOmWin32OverlayTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpOverlayTool::Terminate();
    return 1;
}

int LcOmWin32OverlayTool::IsInitialised()
{
    return s_component.IsInitialised();
}

// Top lines, height 100 and extent -3 to 10: the position starts at 99, the pen goes to 88 and the
// position to 85, so the next line's highest row is 84. Bottom lines with that extent get pen 4,
// then 18. The clamps keep the pen inside the window edge.
int LcOmWin32OverlayTool::PlaceLine(int minY, int maxY, int height)
{
    if (m_position == ePOSITION_TOP) {
        if (m_line_position == 0)
            m_line_position = height - 1;
        m_line_position = std::min(m_line_position - (maxY + 1), height - 1);
        int pen = m_line_position;
        m_line_position += minY;
        return pen;
    }
    m_line_position = std::max(m_line_position + (1 - minY), 0);
    int pen = m_line_position;
    m_line_position += maxY;
    return pen;
}

void LcOmWin32OverlayTool::DrawDisplayText(LcOpKernelViewer *viewer, const LcLVec3f &colour)
{
    if (!viewer || m_line.IsNull() || m_line.IsEmpty())
        return;
    LcOpHyperlinkProps flat;
    flat.m_3d_mode = 0;
    flat.m_leader_x = flat.m_leader_y = 0;
    LcOm2dGLWndContext context(viewer, flat);
    m_font.Prepare(kTableName, viewer);
    LcOmWin32GLText *font = m_font.GetText();
    if (!font)
        return;
    context.BeginOverlayState();
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_DEPTH_TEST);
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    // An enabled clip plane could reject the raster position, and the whole line would vanish; the
    // number of planes depends on the driver.
    for (GLint i = 0; i < planes; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    context.PushOrtho();
    double z = context.GetOverlayDepth();
    glColor3d(colour[0], colour[1], colour[2]);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, firstX = 0, firstY = 0;
    font->GetRect2D(m_line.GetString(), &minX, &maxX, &minY, &maxY, &firstX, &firstY);
    m_drawn = 1;
    int pen = PlaceLine(minY, maxY, context.GetHeight());
    glRasterPos3d(1.0, double(pen), z);
    font->Draw2D(m_line.GetString());
    context.PopOrtho();
    glPopAttrib();
    // Depth testing is left on with GL_LESS, whatever state the pop brought back.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    m_font.ReleaseOffscreen();
}
