// LcLFrustum3f: the viewing volume of a camera, perspective or orthographic.
//
// The frustum is held as a viewpoint and four vectors: the offset from the
// viewpoint to the near window's bottom-left corner, the window's bottom and
// left edges, and the view vector from the viewpoint to the far plane. From
// these come its six bounding planes (all facing into the volume), its eight
// corners, the view and projection matrices of the OpenGL drawing layer
// (the same numbers, in the same memory order, as glFrustum / glOrtho give),
// and the lines through points of the picture used for picking.
//
// For a perspective frustum the viewpoint is the eye; for an orthographic one
// it is the reference point on the near plane. Nothing is checked: a
// degenerate frustum (a zero window edge or view vector, near = far) gives
// non-finite planes and matrices.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLLine3f.h"
#include "plane/LcLPlane3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcLFrustum3f
{
public:
    enum FrustumType : int
    {
        FRUSTUM_PERSPECTIVE = 0,
        FRUSTUM_ORTHOGRAPHIC = 1
    };

    // Leaves the fields unset.
    LcLFrustum3f() = default;
    // MakePerspective.
    LcLFrustum3f(double fovy, double aspect, double near, double far)
    {
        MakePerspective(fovy, aspect, near, far);
    }
    // MakeFrustum for FRUSTUM_PERSPECTIVE, MakeOrtho for any other type.
    LcLFrustum3f(FrustumType type, double left, double right, double bottom, double top, double near,
                 double far)
    {
        SetValue(type, left, right, bottom, top, near, far);
    }
    void SetValue(FrustumType type, double left, double right, double bottom, double top, double near,
                  double far);
    void SetValue(const LcLFrustum3f &f) { *this = f; }

    // Eye at the origin looking down −z; fovy is the full vertical angle in
    // radians, aspect is width / height.
    void MakePerspective(double fovy, double aspect, double near, double far);
    // The perspective frustum of glFrustum: eye at the origin, the near window
    // [left, right] × [bottom, top] at z = −near, the far plane at z = −far.
    void MakeFrustum(double left, double right, double bottom, double top, double near, double far);
    // The box of glOrtho; the viewpoint is (0, 0, −near) on the near plane.
    void MakeOrtho(double left, double right, double bottom, double top, double near, double far);

    FrustumType GetFrustumType() const { return m_type; }
    const LcLPos3f &GetViewpoint() const { return m_viewpoint; }
    const LcLVec3f &GetNearX() const { return m_near_x; }
    const LcLVec3f &GetNearY() const { return m_near_y; }
    // From the viewpoint to the far plane along the axis, length included.
    const LcLVec3f &GetViewDirection() const { return m_view; }
    // m_near_y × m_near_x, not normalised: into the volume for a right-handed frustum.
    LcLVec3f GetNearNormal() const { return m_near_y.Cross(m_near_x); }
    double GetWidth() const { return m_near_x.Length(); }
    double GetHeight() const { return m_near_y.Length(); }
    // Signed distance of the far plane's axis point from the near plane.
    double GetDepth() const;
    // 1 when the window's axes are mirrored relative to the view direction.
    int IsReflected() const;

    // Bounding planes; every normal points into the volume.
    LcLPlane3f GetNearPlane() const;
    LcLPlane3f GetFarPlane() const;
    LcLPlane3f GetLeftPlane() const;
    LcLPlane3f GetRightPlane() const;
    LcLPlane3f GetTopPlane() const;
    LcLPlane3f GetBottomPlane() const;
    // Left, right, top, bottom, near, far.
    void GetPlanes(LcLPlane3f planes[6]) const;
    // The plane parallel to the near plane through the point at the given
    // distance from the viewpoint along the view direction.
    LcLPlane3f GetDistPlane(double distance) const;

    LcLPos3f GetNearBottomLeft() const { return m_viewpoint + m_near_bottom_left; }
    LcLPos3f GetNearBottomRight() const { return m_viewpoint + m_near_bottom_left + m_near_x; }
    LcLPos3f GetNearTopLeft() const { return m_viewpoint + m_near_bottom_left + m_near_y; }
    LcLPos3f GetNearTopRight() const { return m_viewpoint + (m_near_bottom_left + m_near_x + m_near_y); }
    LcLPos3f GetFarBottomLeft() const;
    LcLPos3f GetFarBottomRight() const;
    LcLPos3f GetFarTopLeft() const;
    LcLPos3f GetFarTopRight() const;
    // Near bottom-left, bottom-right, top-left, top-right, then the far
    // corners in the same order.
    void GetCorners(LcLPos3f corners[8]) const;

    // Narrows the near window to the fractions [x0, x1] × [y0, y1] of itself
    // (0 = left or bottom edge, 1 = right or top edge); the viewpoint, view
    // vector and type stay.
    void Narrow(double x0, double x1, double y0, double y1);
    LcLFrustum3f NarrowedBy(double x0, double x1, double y0, double y1) const
    {
        LcLFrustum3f f(*this);
        f.Narrow(x0, x1, y0, y1);
        return f;
    }

    // The viewpoint moves; the vectors stay.
    void Translate(const LcLVec3f &v) { m_viewpoint += v; }
    LcLFrustum3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLFrustum3f f(*this);
        f.Translate(v);
        return f;
    }
    void Rotate(const LcLMatrix3f &m) { Transform(m); }
    LcLFrustum3f RotatedBy(const LcLMatrix3f &m) const { return TransformedBy(m); }
    // The viewpoint mapped as a position, the four vectors as directions.
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLTransform3f &t);
    LcLFrustum3f TransformedBy(const LcLMatrix3f &m) const
    {
        LcLFrustum3f f(*this);
        f.Transform(m);
        return f;
    }
    LcLFrustum3f TransformedBy(const LcLAffine3f &a) const
    {
        LcLFrustum3f f(*this);
        f.Transform(a);
        return f;
    }
    LcLFrustum3f TransformedBy(const LcLTransform3f &t) const
    {
        LcLFrustum3f f(*this);
        f.Transform(t);
        return f;
    }

    // The view transform (world to eye coordinates, the viewpoint at the eye
    // origin) and the projection (eye to clip coordinates), the latter being
    // the glFrustum / glOrtho matrix of the eye-space window.
    void GetMatrices(LcLAffine3f *view, LcLMatrix4f *projection) const;
    // view × projection: world position to clip coordinates.
    LcLMatrix4f GetMatrix() const;
    // inverse(projection) × inverse(view): clip coordinates to world.
    LcLMatrix4f GetInverseMatrix() const;
    void GetMatrixAndInverse(LcLMatrix4f *m, LcLMatrix4f *m_inverse) const;

    // The line through the picture point at clip coordinates (x, y) in
    // [−1, 1], directed from the near plane to the far plane.
    LcLLine3f ProjectClipPointToLine(const LcLPos2f &clip) const;
    // The same for window coordinates in [0, 1].
    LcLLine3f ProjectPointToLine(const LcLPos2f &window) const;
    // Where that line meets GetDistPlane(distance). Should the line not meet
    // the plane (only possible for a degenerate frustum), the line's point on
    // the near plane is returned.
    LcLPos3f ProjectClipPointToDist(const LcLPos2f &clip, double distance) const;
    LcLPos3f ProjectPointToDist(const LcLPos2f &window, double distance) const;

private:
    LcLPos3f GetFarCorner(const LcLVec3f &offset) const;
    LcLPlane3f SidePlane(const LcLPos3f &p1, const LcLPos3f &p2) const;
    void ClipToWorld(const LcLPos2f &clip, LcLPos3f *near_point, LcLPos3f *far_point) const;

    FrustumType m_type;
    LcLPos3f m_viewpoint;
    LcLVec3f m_near_bottom_left;
    LcLVec3f m_near_x;
    LcLVec3f m_near_y;
    LcLVec3f m_view;
};
