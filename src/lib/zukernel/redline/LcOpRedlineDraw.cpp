// Redline drawing and hit testing: the camera space of redline points, the
// OpenGL state around drawing, each kind's outline, the label boxes of tags
// and texts, and the point and rectangle tests.
#include <GL/gl.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "camera/LcNvCamera.h"
#include "redline/LcOpRedline.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpRedlineTool.h"
#include "vector/LcLUnitVec2f.h"
#include "viewer/LcOaViewer.h"

namespace
{

// Shared by MakeCameraSpaceFrustum and BeginGL. Both must use the same planes, or points converted
// from the window would be drawn somewhere else.
constexpr double kNear = 1.0;
constexpr double kFar = 2.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Evaluations per curve: parameter k / 32 for k = 0 ... 32.
constexpr int kCurveSteps = 32;
// Share of the height by which the inner control points lie beyond the box. With y from 0 to 10
// the ends are at 5 and the controls at -2, so the lower curve's middle is at 5/4 - 2*3/4 = -0.25,
// just past the edge.
constexpr double kEllipseBulge = 0.2;
constexpr double kTagMarginX = 0.7;
constexpr double kTagMarginY = 0.45;

// Inside the rectangle spanned by a and b, edges included.
bool Inside(const LcLPos2f &p, const LcLPos2f &a, const LcLPos2f &b)
{
    // Sorting the coordinates lets a and b be any two opposite corners, so a rectangle may be
    // dragged in any direction.
    const double x0 = std::fmin(a[0], b[0]), x1 = std::fmax(a[0], b[0]);
    const double y0 = std::fmin(a[1], b[1]), y1 = std::fmax(a[1], b[1]);
    return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1;
}

bool Inside(const LcLPos2f &p, const LcLBox2f &box)
{
    return Inside(p, box.GetMin(), box.GetMax());
}

// Both corners of box inside the rectangle from a to b.
bool BoxInside(const LcLBox2f &box, const LcLPos2f &a, const LcLPos2f &b)
{
    // Both shapes are axis-aligned, so two opposite corners settle it for the whole box.
    return Inside(box.GetMin(), a, b) && Inside(box.GetMax(), a, b);
}

// Fills three floats at out, one control point in the packed layout that EvaluateCurve expects.
void Control(GLfloat *out, double x, double y)
{
    out[0] = (GLfloat)x;
    out[1] = (GLfloat)y;
    out[2] = LcOpRedline::kRedlineDepth;
}

void EvaluateCurve(const GLfloat *points, int order)
{
    // The order is the number of control points: 3 for a quadratic curve, 4 for a cubic. OpenGL
    // takes its own copy of the points here, so callers can reuse the array for the next curve.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, order, points);
    glEnable(GL_MAP1_VERTEX_3);
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k <= kCurveSteps; ++k)
        glEvalCoord1d(k * (1.0 / kCurveSteps));
    glEnd();
}

} // namespace

// ---------------------------------------------------------------------------
// Camera space

LcLFrustum3f LcOpRedline::MakeCameraSpaceFrustum(const LcNvCamera &camera)
{
    LcLFrustum3f frustum;
    // The height field is a full height in an orthographic camera and an angle in a perspective
    // one. Orthographic with height 4 and aspect ratio 1.5 gives a = 2 and b = 3.
    if (camera.GetProjection() == LcNvCamera::eORTHOGRAPHIC) {
        const double a = camera.GetHeightField() * 0.5;
        const double b = a * camera.GetAspectRatio();
        frustum.MakeOrtho(-b, b, -a, a, kNear, kFar);
    } else {
        frustum.MakePerspective(camera.GetHeightField(), camera.GetAspectRatio(), kNear, kFar);
    }
    return frustum;
}

LcLPos2f LcOpRedline::WindowToCameraSpace(const LcLFrustum3f &frustum, const LcLPos2f &window)
{
    // Window coordinates run from 0 to 1 and are stretched to -1 to 1, with depth -1 for the near
    // plane. In the orthographic example of height 4 and aspect ratio 1.5, window (0.5, 1) becomes
    // (0, 1) and then camera point (0, 2).
    const LcLPos3f p =
        LcLPos3f(2.0 * window[0] - 1.0, 2.0 * window[1] - 1.0, -1.0) * frustum.GetInverseMatrix();
    return LcLPos2f(p[0], p[1]);
}

LcLPos2f LcOpRedline::CameraToWindowSpace(const LcLFrustum3f &frustum, const LcLPos2f &point)
{
    // The inverse of WindowToCameraSpace: here -1 is the camera depth of the near plane, which
    // lies at distance kNear.
    const LcLPos3f p = LcLPos3f(point[0], point[1], -1.0) * frustum.GetMatrix();
    return LcLPos2f((p[0] + 1.0) * 0.5, (p[1] + 1.0) * 0.5);
}

LcLPos2f LcOpRedline::WindowToCameraSpace(const LcNvCamera &camera, const LcLPos2f &window)
{
    // Builds the frustum on each call; to convert many points, make it once and use the overload
    // that takes it.
    return WindowToCameraSpace(MakeCameraSpaceFrustum(camera), window);
}

LcLPos2f LcOpRedline::CameraToWindowSpace(const LcNvCamera &camera, const LcLPos2f &point)
{
    return CameraToWindowSpace(MakeCameraSpaceFrustum(camera), point);
}

// ---------------------------------------------------------------------------
// OpenGL state

void LcOpRedline::BeginGL(const LcOaViewer *viewer)
{
    LcOaViewer *v = const_cast<LcOaViewer *>(viewer);
    const LcNvCamera camera = v->GetAspectMappedCamera();
    // No matrix mode is set first, so the modelview matrix must be current on entry; EndGL pops
    // this matrix last.
    glPushMatrix();
    glLoadIdentity();
    // Moves the drawing away from the eye by the viewer's near clip offset.
    glTranslated(0.0, 0.0, -(double)v->GetNearClipOffset());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (camera.GetProjection() == LcNvCamera::eORTHOGRAPHIC) {
        const double a = camera.GetHeightField() * 0.5;
        const double b = a * camera.GetAspectRatio();
        glOrtho(-b, b, -a, a, kNear, kFar);
    } else {
        // The perspective projection of the camera's vertical field of view
        // (in degrees) and aspect ratio.
        const double fovy = camera.GetHeightField() * kDegreesPerRadian;
        // The angle is turned back into radians and halved. A field of 90 degrees gives top =
        // tan(45 degrees) = 1, and right = 1.5 at aspect ratio 1.5.
        const double top = kNear * std::tan(fovy / kDegreesPerRadian * 0.5);
        const double right = top * camera.GetAspectRatio();
        glFrustum(-right, right, -top, top, kNear, kFar);
    }
    // Saved while the projection matrix mode is current, which EndGL depends on. The mask covers
    // the enables, line width, colour and evaluator state that the drawing methods change.
    glPushAttrib(0xFFFFF);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 6; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
}

void LcOpRedline::EndGL()
{
    // Order matters: restoring the attributes also brings back the projection matrix mode saved by
    // BeginGL, so the first pop takes the projection matrix and the second, after the switch, the
    // modelview matrix.
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFlush();
}

void LcOpRedline::GLVertex(const LcLPos2f &point)
{
    glVertex3d(point[0], point[1], (double)kRedlineDepth);
}

void LcOpRedline::SetLineGL() const
{
    // Call this before glBegin, since OpenGL does not accept a line width change between glBegin
    // and glEnd.
    glLineWidth((GLfloat)m_line_thickness);
    glColor3d(m_color[0], m_color[1], m_color[2]);
}

void LcOpRedline::DrawEllipseGL(const LcLPos2f &a, const LcLPos2f &b)
{
    // The corners may come in any order: if b is below a, dy and the bulge turn negative together
    // and the controls still fall outside the box.
    const double x1 = a[0], y1 = a[1], x2 = b[0], y2 = b[1];
    const double dy = y2 - y1;
    const double m = y1 + 0.5 * dy;
    const double k = kEllipseBulge * dy;
    GLfloat points[12];
    Control(points, x1, m);
    Control(points + 3, x1, y1 - k);
    Control(points + 6, x2, y1 - k);
    Control(points + 9, x2, m);
    EvaluateCurve(points, 4);
    // Only the two inner control points change. Both halves keep their ends at mid-height on the
    // left and right sides, so they meet and close the outline.
    Control(points + 3, x1, y2 + k);
    Control(points + 6, x2, y2 + k);
    EvaluateCurve(points, 4);
}

// ---------------------------------------------------------------------------
// The base: nothing drawn, nothing hit.

void LcOpRedline::OnOpenGLDraw(LcOpRedlineTool *) const {}

void LcOpRedline::OnOpenGLDrawText(LcOpRedlineTool *) const {}

int LcOpRedline::HitTest(double, const LcLPos2f *, const LcLPos2f *) const
{
    return 0;
}

// ---------------------------------------------------------------------------
// Kinds

void LcOpRedlineLine::OnOpenGLDraw(LcOpRedlineTool *) const
{
    SetLineGL();
    glBegin(GL_LINES);
    GLVertex(GetStart());
    GLVertex(GetEnd());
    glEnd();
}

int LcOpRedlineLine::HitTest(double, const LcLPos2f *a, const LcLPos2f *b) const
{
    // Only a rectangle can hit a line; without b the answer is 0. A rectangle holding both ends
    // holds everything between them.
    return a && b && Inside(GetStart(), *a, *b) && Inside(GetEnd(), *a, *b);
}

void LcOpRedlineEllipse::OnOpenGLDraw(LcOpRedlineTool *) const
{
    SetLineGL();
    DrawEllipseGL(GetStart(), GetEnd());
}

int LcOpRedlineEllipse::HitTest(double, const LcLPos2f *a, const LcLPos2f *b) const
{
    // As for lines, a single point never hits; the two defining corners stand for the whole
    // ellipse.
    return a && b && Inside(GetStart(), *a, *b) && Inside(GetEnd(), *a, *b);
}

void LcOpRedlineCloud::OnOpenGLDraw(LcOpRedlineTool *) const
{
    // Outline point i at entry 2i, its control point at 2i + 1.
    const size_t n = m_points.size() / 2;
    // The halving also drops an odd last entry, which a list read from a document may have.
    if (n < 2)
        return;
    SetLineGL();
    GLfloat points[9];
    for (size_t i = 0; i < n; ++i) {
        const LcLPos2f &p = m_points[2 * i];
        const LcLPos2f &c = m_points[2 * i + 1];
        const LcLPos2f &q = m_points[2 * ((i + 1) % n)];
        Control(points, p[0], p[1]);
        Control(points + 3, c[0], c[1]);
        Control(points + 6, q[0], q[1]);
        EvaluateCurve(points, 3);
    }
}

int LcOpRedlineCloud::HitTest(double, const LcLPos2f *a, const LcLPos2f *b) const
{
    if (!a || !b)
        return 0;
    // Steps over the control points, so a cloud counts as inside even where an arc bulges out of
    // the rectangle.
    for (size_t i = 0; i < m_points.size(); i += 2)
        if (!Inside(m_points[i], *a, *b))
            return 0;
    return 1;
}

LcLBox2f LcOpRedlineTag::GetOutlineBox() const
{
    // A label from (0,0) to (10,2) has w = 10 and h = 2, so its outline runs from (-7,-0.9) to
    // (17,2.9).
    const LcLVec2f size = m_label_box.GetSize();
    const double w = size[0], h = size[1];
    return LcLBox2f(
        LcLPos2f(m_label_box.GetMin()[0] - kTagMarginX * w, m_label_box.GetMin()[1] - kTagMarginY * h),
        LcLPos2f(m_label_box.GetMax()[0] + kTagMarginX * w, m_label_box.GetMax()[1] + kTagMarginY * h));
}

void LcOpRedlineTag::OnOpenGLDrawText(LcOpRedlineTool *tool) const
{
    if (!tool)
        return;
    // Ample room: the largest 64-bit number has 20 decimal digits.
    char number[32];
    std::snprintf(number, sizeof number, "%" PRIu64, m_id);
    LcUWideStringBuffer text;
    text.SetFromUTF8String(number);
    double r = 0.0, g = 0.0, b = 0.0;
    GetLineColor(&r, &g, &b);
    // Remembers the box of the drawn number, which a const method can do because the member is
    // mutable. The outline and the hit test work from it, so they are only as current as the last
    // text drawing.
    m_label_box = tool->DrawTextA(text.GetString(), eRL_TAG, LcLPos3f(r, g, b), m_b);
}

void LcOpRedlineTag::OnOpenGLDraw(LcOpRedlineTool *) const
{
    SetLineGL();
    const LcLBox2f outline = GetOutlineBox();
    DrawEllipseGL(outline.GetMin(), outline.GetMax());
    const LcLVec2f size = outline.GetSize();
    const double width = size[0], height = size[1];
    // No leader when the anchor is the label position, lies within the outline or the outline has
    // no width. This also keeps a zero vector, an anchor at the centre, from being normalised
    // below.
    if ((m_a[0] == m_b[0] && m_a[1] == m_b[1]) || Inside(m_a, outline) || !(width > 0.0))
        return;
    const LcLPos2f centre = outline.GetCenter();
    LcLUnitVec2f u;
    u.SetAndNormalize(m_a[0] - centre[0], m_a[1] - centre[1]);
    glBegin(GL_LINES);
    GLVertex(m_a);
    // Scaling the unit direction by half the width and half the height puts the end on the ellipse
    // inscribed in the outline box. For the box (-7,-0.9) to (17,2.9) with centre (5,1), an anchor
    // at (5,10) gives direction (0,1) and the end (5,2.9).
    GLVertex(LcLPos2f(centre[0] + u[0] * width / 2.0, centre[1] + u[1] * height / 2.0));
    glEnd();
}

int LcOpRedlineTag::HitTest(double, const LcLPos2f *a, const LcLPos2f *b) const
{
    if (!a)
        return 0;
    // A rectangle must enclose the whole outline, while a single point need only fall within it,
    // margins included.
    const LcLBox2f outline = GetOutlineBox();
    if (b)
        return BoxInside(outline, *a, *b);
    return Inside(*a, outline);
}

void LcOpRedlineText::OnOpenGLDrawText(LcOpRedlineTool *tool) const
{
    if (!tool)
        return;
    double r = 0.0, g = 0.0, b = 0.0;
    GetLineColor(&r, &g, &b);
    // A null text is drawn as an empty one, so the tool gets a terminated string either way and
    // the label box is still updated.
    static const unsigned short kEmpty[] = {0};
    m_label_box =
        tool->DrawTextA(m_text.IsNull() ? kEmpty : m_text.GetString(), eRL_TEXT, LcLPos3f(r, g, b), m_pos);
}

int LcOpRedlineText::HitTest(double, const LcLPos2f *a, const LcLPos2f *b) const
{
    if (!a)
        return 0;
    // Tests the bare label box, without the margins a tag adds; it dates from the last text
    // drawing.
    if (b)
        return BoxInside(m_label_box, *a, *b);
    return Inside(*a, m_label_box);
}
