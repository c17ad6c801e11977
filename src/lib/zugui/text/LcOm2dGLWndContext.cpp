// Projection, depth choice and OpenGL state of the labels over a view.
#include "text/LcOm2dGLWndContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "box/LcLBox3f.h"
#include "frustum/LcLFrustum3f.h"
#include "viewer/LcOaViewer.h"

// Maps between model points and window pixels for overlay labels, and switches OpenGL into the
// states they are drawn in. Both constructors end in Setup, which takes one snapshot of camera,
// window size and link properties; later camera changes need a new context. ProjectPoint and
// UnprojectPixel share the matrix pair made there. BeginOverlayState goes before the drawing, and
// PushEyeRotation also stores the eye offset that leader geometry needs.
LcOm2dGLWndContext::LcOm2dGLWndContext(LcOaViewer *viewer, const LcOpHyperlinkProps &props) : m_props(props)
{
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    Setup(viewer->GetAspectMappedCamera(), width, height, viewer->GetTextureNearClipOffset());
}

LcOm2dGLWndContext::LcOm2dGLWndContext(const LcNvCamera &camera, int width, int height,
                                       double textureNearClipOffset, const LcOpHyperlinkProps &props)
    : m_props(props)
{
    Setup(camera, width, height, textureNearClipOffset);
}

void LcOm2dGLWndContext::Setup(const LcNvCamera &camera, int width, int height, double textureNearClipOffset)
{
    m_2d_mode = m_props.m_3d_mode ? 0 : 1;
    m_leader_x = m_props.m_leader_x;
    m_leader_y = m_props.m_leader_y;
    // A single non-zero offset is enough for a leader; with both zero the label sits on its point.
    m_leader = (m_leader_x != 0 || m_leader_y != 0) ? 1 : 0;
    m_camera = camera;
    m_position = camera.GetPosition();
    m_rotation = camera.GetRotation();
    m_width = width;
    m_height = height;
    // Normalised depth runs from -1 at the near clip to 1 at the far clip, so an offset of 0.01
    // gives -0.99.
    m_overlay_depth = textureNearClipOffset - 1.0;

    LcLFrustum3f frustum;
    // The fallback keeps both matrices, the near plane and the view direction defined when the
    // camera yields no frustum.
    if (!camera.Frustum(&frustum, 0.0))
        frustum.MakePerspective(kFallbackFieldOfView, 1.0, 1.0, 1000.0);
    frustum.GetMatrixAndInverse(&m_world_to_clip, &m_clip_to_world);
    m_near_plane = frustum.GetNearPlane();
    m_view_direction = LcLUnitVec3f(frustum.GetViewDirection());
    m_perspective = frustum.GetFrustumType() == LcLFrustum3f::FRUSTUM_PERSPECTIVE ? 1 : 0;
}

void LcOm2dGLWndContext::BeginOverlayState()
{
    glPushAttrib(GL_POLYGON_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // GL_DECAL shows an opaque texture in its own colours instead of tinting it with the current
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The number of clip planes depends on the implementation, so it is queried. Planes that cut
    // the model would otherwise cut the labels too; the pushed enable bits bring them back.
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
}

void LcOm2dGLWndContext::PushOrtho()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Near 1 and far -1 make the z mapping the identity, so depths from ProjectPoint can be passed
    // straight in as vertex z.
    glOrtho(0.0, double(m_width), 0.0, double(m_height), 1.0, -1.0);
}

void LcOm2dGLWndContext::PopOrtho()
{
    // Each stack is selected explicitly, so the matrix mode on entry does not matter; the
    // modelview is left current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void LcOm2dGLWndContext::PushEyeRotation()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    LcLUnitVec3f axis(0.0, 0.0, 1.0);
    double angle = m_rotation.GetValue(&axis);
    // The view transform is the inverse of the camera's rotation, hence the negated angle about
    // the same axis.
    glRotated(-angle * kDegreesPerRadian, axis[0], axis[1], axis[2]);
    // Zero until this call. With the eye at x 1000000, a point at 1000002 is drawn at 2, which
    // keeps large coordinates out of the matrix.
    m_eye_offset = LcLVec3f(-m_position[0], -m_position[1], -m_position[2]);
}

int LcOm2dGLWndContext::Normalise(const LcLPos3f &point, double *x, double *y, double *z) const
{
    LcLVec3f clip;
    double w = m_world_to_clip.MultLeftW(point, &clip);
    // Written as a negated comparison so that a NaN w is rejected along with points at or behind
    // the eye. The outputs are then left untouched.
    if (!(w > 0.0))
        return 0;
    *x = clip[0] / w;
    *y = clip[1] / w;
    *z = std::clamp(clip[2] / w, -1.0, 1.0);
    return 1;
}

int LcOm2dGLWndContext::ProjectPoint(const LcLPos3f &point, const LcLBox3f &box, int *x, int *y,
                                     double *depth) const
{
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (!Normalise(point, &nx, &ny, &nz))
        return 0;
    // Tests the point itself, before the leader offsets, so the returned pixel may still lie
    // outside the window.
    if (nx < -1.0 || nx > 1.0 || ny < -1.0 || ny > 1.0)
        return 0;
    double chosen = nz;
    if (!m_2d_mode && !box.IsEmpty() && box.Contains(point)) {
        // Pull the label to the front of the item's box, so the item does
        // not hide it.
        double pointDistance = m_near_plane.DistanceFromPlane(point);
        // Clamped at zero for a box reaching across the near plane. With the point 10 from the
        // plane and the box's nearest part at 6, the point moves 4 towards the eye.
        double boxDistance = std::max(0.0, m_near_plane.MinDistanceFromPlane(box));
        if (pointDistance > boxDistance) {
            double difference = pointDistance - boxDistance;
            LcLVec3f towardsEye = m_view_direction.Vec() * -1.0;
            // In perspective the move follows the ray to the camera, otherwise the reversed view
            // direction; either way the point stays on its pixel and only its depth changes.
            if (m_perspective) {
                LcLVec3f toCamera = m_position - point;
                double length = toCamera.Length();
                if (length > 0.0)
                    towardsEye = toCamera * (1.0 / length);
            }
            LcLPos3f moved = point + towardsEye * difference;
            double mx = 0.0, my = 0.0, mz = 0.0;
            if (Normalise(moved, &mx, &my, &mz))
                chosen = std::min(chosen, mz);
        }
    }
    // No label comes nearer than the overlay depth, even when the pull reached the near plane.
    chosen = std::max(chosen, m_overlay_depth);
    // At 800 by 600, normalised (0.25, 0.5) gives pixel (500, 150); leader offsets (20, 30) move
    // it to (520, 120), so a positive y offset goes up. Null outputs are skipped.
    if (x)
        *x = int((nx + 1.0) * m_width / 2.0) + m_leader_x;
    if (y)
        *y = int(m_height - m_height * (ny + 1.0) / 2.0) - m_leader_y;
    if (depth)
        *depth = chosen;
    return 1;
}

LcLPos3f LcOm2dGLWndContext::UnprojectPixel(double x, double y, double depth) const
{
    // Inverts ProjectPoint's mapping without removing the leader offsets: pixel x 500 of 800 gives
    // 0.25. A window without size maps to the centre instead of dividing by zero.
    double nx = m_width > 0 ? 2.0 * x / m_width - 1.0 : 0.0;
    double ny = m_height > 0 ? 2.0 * (m_height - y) / m_height - 1.0 : 0.0;
    LcLVec3f world;
    double w = m_clip_to_world.MultLeftW(LcLPos3f(nx, ny, depth), &world);
    if (w == 0.0)
        return LcLPos3f(world[0], world[1], world[2]);
    return LcLPos3f(world[0] / w, world[1] / w, world[2] / w);
}
