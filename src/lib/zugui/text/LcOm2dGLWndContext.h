#pragma once
// LcOm2dGLWndContext: the drawing context of the labels that tools lay over
// one viewer's 3D view for one draw.
//
// It projects model points to window pixels through the viewer's
// aspect-mapped camera (with the leader offsets of the link properties
// added), chooses the depth a label is drawn at, and sets up the OpenGL
// state for overlay drawing: an orthographic pixel projection for the
// labels themselves (PushOrtho) and an eye-relative modelview for their
// leaders (PushEyeRotation), so that far-away models keep their precision.
//
// In 2D mode (the properties' "3d_mode" off) labels lie on top of
// everything at the overlay depth, just in front of the near clip; in 3D
// mode they take the depth of what they label, pulled towards the eye to
// the front of the labelled item's box so that the item does not hide them.

#include "camera/LcNvCamera.h"
#include "matrix/LcLMatrix4f.h"
#include "options/LcOpHyperlinkProps.h"
#include "plane/LcLPlane3f.h"
#include "vector/LcLVecTypes.h"

class LcLBox3f;
class LcOaViewer;

class LcOm2dGLWndContext
{
public:
    // The frustum taken when the camera gives none: 45 degrees, aspect 1,
    // near 1, far 1000.
    static constexpr double kFallbackFieldOfView = 0.785398;
    static constexpr double kDegreesPerRadian = 57.29577951308232;

    LcOm2dGLWndContext(LcOaViewer *viewer, const LcOpHyperlinkProps &props);
    // The same from the viewer's parts: its aspect-mapped camera, its window
    // size and its texture near clip offset.
    LcOm2dGLWndContext(const LcNvCamera &camera, int width, int height, double textureNearClipOffset,
                       const LcOpHyperlinkProps &props);

    // Pushes the polygon, transform, enable and texture attributes and sets
    // the state overlays draw in; the caller pops the attributes after
    // drawing.
    void BeginOverlayState();
    // Pixel projection over the window (y up), near 1, far -1; the
    // projection matrix stays current. PopOrtho undoes it.
    void PushOrtho();
    void PopOrtho();
    // Modelview of the camera's rotation alone; geometry drawn after it is
    // given relative to the eye (position + GetEyeOffset()). The caller pops
    // the modelview matrix.
    void PushEyeRotation();

    // Window pixels (y down, leader offsets added) and the depth to draw a
    // label of the point at; box is the labelled item's (may be empty). 1 on
    // success; 0 when the point lies behind the eye or outside the window.
    int ProjectPoint(const LcLPos3f &point, const LcLBox3f &box, int *x, int *y, double *depth) const;
    // The world point at window pixel (x, y) (y down) and normalised depth.
    LcLPos3f UnprojectPixel(double x, double y, double depth) const;

    const LcOpHyperlinkProps &GetProps() const { return m_props; }
    int Is2DMode() const { return m_2d_mode; }
    int Is3DMode() const { return !m_2d_mode; }
    int HasLeader() const { return m_leader; }
    int GetLeaderX() const { return m_leader_x; }
    int GetLeaderY() const { return m_leader_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    double GetOverlayDepth() const { return m_overlay_depth; }
    int IsPerspective() const { return m_perspective; }
    const LcNvCamera &GetCamera() const { return m_camera; }
    const LcLVec3f &GetEyeOffset() const { return m_eye_offset; }
    const LcLMatrix4f &GetWorldToClip() const { return m_world_to_clip; }
    const LcLPlane3f &GetNearPlane() const { return m_near_plane; }
    const LcLUnitVec3f &GetViewDirection() const { return m_view_direction; }

private:
    void Setup(const LcNvCamera &camera, int width, int height, double textureNearClipOffset);
    // Normalised x, y, z of a point; 0 when it lies behind the eye.
    int Normalise(const LcLPos3f &point, double *x, double *y, double *z) const;

    LcOpHyperlinkProps m_props;
    int m_2d_mode = 1;
    int m_leader = 0;
    int m_leader_x = 0;
    int m_leader_y = 0;
    LcNvCamera m_camera;
    LcLPos3f m_position{0.0, 0.0, 0.0};
    LcLRotation3f m_rotation;
    int m_width = 0;
    int m_height = 0;
    double m_overlay_depth = -1.0;
    LcLMatrix4f m_world_to_clip;
    LcLMatrix4f m_clip_to_world;
    LcLPlane3f m_near_plane;
    LcLUnitVec3f m_view_direction{0.0, 0.0, -1.0};
    int m_perspective = 1;
    LcLVec3f m_eye_offset{0.0, 0.0, 0.0};
};
