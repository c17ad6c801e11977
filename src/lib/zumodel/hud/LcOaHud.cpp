// The head-up display: a grey disc in the lower-left corner with the world
// axes or a compass needle on it.
#include "hud/LcOaHud.h"

#include <GL/gl.h>

#include <cmath>

#include "driver/LcNvNavigator.h"
#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "primitive/ZuglPrim.h"
#include "vector/LcLVec3f.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

LcUComponent s_component;

// Just inside the near end of the window-pixel depth range, so that the
// gadget lies in front of anything else drawn in that projection.
constexpr double kDepth = -0.99999;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

// The letters, as line segments around the point c where they sit.
void XLetter(double cx, double cy)
{
    glVertex3d(cx - 5, cy - 7, 0);
    glVertex3d(cx + 5, cy + 8, 0);
    glVertex3d(cx - 5, cy + 7, 0);
    glVertex3d(cx + 5, cy - 8, 0);
}

void YLetter(double cx, double cy)
{
    glVertex3d(cx - 5, cy - 7, 0);
    glVertex3d(cx + 5, cy + 7, 0);
    glVertex3d(cx - 5, cy + 7, 0);
    glVertex3d(cx, cy, 0);
}

void ZLetter(double cx, double cy)
{
    glVertex3d(cx - 5, cy - 7, 0);
    glVertex3d(cx + 5, cy - 7, 0);
    glVertex3d(cx - 5, cy - 7, 0);
    glVertex3d(cx + 5, cy + 7, 0);
    glVertex3d(cx - 5, cy + 7, 0);
    glVertex3d(cx + 5, cy + 7, 0);
}

} // namespace

int LcOaHud::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOaHud", "LcOaHud.cpp");
    if (start.IsFirst())
        ZuglPrim::Initialise();
    return 1;
}

int LcOaHud::Terminate()
{
    if (s_component.Terminate())
        ZuglPrim::Terminate();
    return 1;
}

int LcOaHud::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOaHud::Render(const LcNvNavigator *nav, const LcLUnitVec3f &up, const LcLUnitVec3f &north, int w,
                     int h) const
{
    if (m_display_mode == eNONE || !nav || w <= 0 || h <= 0)
        return;
    BeginContext2D(w, h);

    // The disc lies in the plane the circle primitive draws in (y constant),
    // turned to face the viewer.
    glPushMatrix();
    glRotated(90.0, 1.0, 0.0, 0.0);
    glTranslated(kCentre, kDepth, -kCentre);
    glColor4d(0.7, 0.7, 0.7, 0.8);
    ZuglPrim::Circle(LcLPos3f(0.0, 0.0, 0.0), kRadius, ZuglPrim::eFILLED);
    glColor3d(0.0, 0.0, 0.0);
    ZuglPrim::Circle(LcLPos3f(0.0, 0.0, 0.0), kRadius, ZuglPrim::eOUTLINE);
    glPopMatrix();

    glPushMatrix();
    glTranslated(kCentre, kCentre, kDepth);
    const LcNvViewPoint &vp = nav->GetViewPoint();
    if (m_display_mode == eAXES)
        RenderXYZ(vp);
    else if (m_display_mode == eCOMPASS)
        RenderCompass(nav, vp, up, north);
    glPopMatrix();

    EndContext2D();
}

// Besides the attribute groups the gadget needs, the lighting group (shade
// model), the current colour and the pixel-store state are saved too: the
// gadget changes them, and the caller's drawing must not see that.
void LcOaHud::BeginContext2D(int w, int h) const
{
    glPushAttrib(GL_POLYGON_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT |
                 GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, (double)w, 0.0, (double)h, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);

    glEnable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes; ++i)
        glDisable(GL_CLIP_PLANE0 + (GLenum)i);

    GLint depth_function = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_function);
    m_saved_depth_function = depth_function;
    glDepthFunc(GL_ALWAYS);
}

void LcOaHud::EndContext2D() const
{
    glDepthFunc((GLenum)m_saved_depth_function);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    // Also gives back the caller's matrix mode.
    glPopAttrib();
}

// The world axes in the camera's frame are the columns of the rotation's
// matrix (vectors are rows: v' = v M takes camera to world); only their
// screen components are drawn.
void LcOaHud::RenderXYZ(const LcNvViewPoint &vp) const
{
    const LcLMatrix3f m(vp.GetRotation());
    for (int axis = 0; axis < 3; ++axis) {
        const double dx = m[0][axis];
        const double dy = m[1][axis];
        glColor3d(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
        glBegin(GL_LINES);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(kAxisLength * dx, kAxisLength * dy, 0.0);
        const double cx = kLetterDistance * dx;
        const double cy = kLetterDistance * dy;
        if (axis == 0)
            XLetter(cx, cy);
        else if (axis == 1)
            YLetter(cx, cy);
        else
            ZLetter(cx, cy);
        glEnd();
    }
}

void LcOaHud::RenderCompass(const LcNvNavigator *nav, const LcNvViewPoint &vp, const LcLUnitVec3f &up,
                            const LcLUnitVec3f &north) const
{
    const LcLUnitVec3f dir = nav->NormViewDir(&vp, up, 1);
    const double angle = north.AngleWithRef(dir, up);

    // Eight fixed ticks round the rim, the ones on the axes longer.
    glColor3d(0.0, 0.0, 0.0);
    glBegin(GL_LINES);
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4.0;
        const double tick = (i % 2 == 0) ? 8.0 : 6.0;
        glVertex3d(kRadius * std::sin(a), kRadius * std::cos(a), 0.0);
        glVertex3d((kRadius - tick) * std::sin(a), (kRadius - tick) * std::cos(a), 0.0);
    }
    glEnd();

    // The needle points up when the view looks north and turns with the
    // angle from north to the view direction about up.
    glRotated(angle * kDegreesPerRadian, 0.0, 0.0, -1.0);
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_POLYGON);
    glVertex3d(4.0, 0.0, 0.0);
    glVertex3d(4.0, 32.0, 0.0);
    glVertex3d(0.0, 36.0, 0.0);
    glVertex3d(-4.0, 32.0, 0.0);
    glVertex3d(-4.0, 0.0, 0.0);
    glEnd();
    glColor3d(1.0, 1.0, 1.0);
    glBegin(GL_POLYGON);
    glVertex3d(4.0, 0.0, 0.0);
    glVertex3d(4.0, -36.0, 0.0);
    glVertex3d(-4.0, -36.0, 0.0);
    glVertex3d(-4.0, 0.0, 0.0);
    glEnd();
}
