// LcLPickFrustum3f: a convex pick volume of up to six inward-facing planes,
// normally the camera frustum narrowed to the pick aperture around the cursor.
//
// Pick traversals move it into each shape's space (Transform), cull bounding
// boxes with CanCull (the mask keeps only the planes a parent box did not lie
// wholly inside), order boxes by MinDistance and test points, line segments
// and triangles with FindNearest. Depth is the signed distance from plane 4
// (the near plane of a view frustum), positive into the volume. A depth that
// is not a number counts as outside: every test asks whether a depth is at
// least 0. Nothing here allocates.
#pragma once

#include "box/LcLBox3f.h"
#include "frustum/LcLFrustum3f.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "pick/LcLPickPolygon.h"
#include "plane/LcLLine3f.h"
#include "plane/LcLPlane3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcLPickFrustum3f
{
public:
    enum PolyStatus
    {
        POLY_INSIDE = 0,  // wholly inside the tested planes
        POLY_CLIPPED = 1, // partly inside
        POLY_OUTSIDE = 2  // not inside, or culled
    };

    // No planes in use, no origin; meant to be assigned before use.
    LcLPickFrustum3f();
    // The six planes of a view frustum (left, right, top, bottom, near, far),
    // its viewpoint as the apex when it is perspective, and its centre line.
    explicit LcLPickFrustum3f(const LcLFrustum3f &frustum);
    // count planes (at most six) in order, no origin. The orientation check
    // needs planes 4 and 5, so it runs only when all six are given.
    LcLPickFrustum3f(const LcLPlane3f planes[], int count);
    LcLPickFrustum3f(const LcLPickFrustum3f &f);
    LcLPickFrustum3f &operator=(const LcLPickFrustum3f &f);
    ~LcLPickFrustum3f() = default;

    int GetNumPlanes() const { return m_num_planes; }
    void SetNumPlanes(int count) { m_num_planes = count; }
    const LcLPlane3f &GetPlane(int i) const { return m_planes[i]; }
    void SetPlane(int i, const LcLPlane3f &plane) { m_planes[i] = plane; }
    void SetPlaneNormal(int i, const LcLUnitVec3f &normal) { m_planes[i].SetNormal(normal); }
    void SetPlaneDistance(int i, double distance) { m_planes[i].SetDistance(distance); }
    int HasOrigin() const { return m_has_origin; }
    const LcLPos3f &GetOrigin() const { return m_origin; }
    LcLLine3f GetCenterLine() const { return m_center_line; }

    // Depth of the box corner of least / greatest depth.
    double MinDistance(const LcLBox3f &box) const;
    double MaxDistance(const LcLBox3f &box) const;
    // 1 when the box lies wholly outside one plane of *mask (mask unchanged);
    // otherwise 0, and *mask loses the planes that contain the box wholly.
    int CanCull(const LcLBox3f &box, int *mask) const;

    // Point, line-segment and triangle picks: 1 on a hit, with the context's
    // result bits and the requested point and depth filled in.
    int FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &p) const;
    int FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &a, const LcLPos3f &b) const;
    int FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &a, const LcLPos3f &b,
                    const LcLPos3f &c) const;
    // Triangle pick through a temporary context; the given outputs are
    // written on a hit only.
    int FindNearest(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull, int plane_mask,
                    LcLPos3f *point, double *distance) const;
    // Triangle hit test without any point.
    int Intersects(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                   int plane_mask) const;

    // Clips the triangle to the planes of the context's mask; polygon may be
    // null when only the status is wanted.
    PolyStatus FindPolygon(LcLPickFrustumContext3f *context, const LcLPos3f &a, const LcLPos3f &b,
                           const LcLPos3f &c, LcLPickPolygon *polygon) const;
    // Clips the segment; a_outside and b_outside (may be null) receive the
    // outside bits of the given ends.
    PolyStatus FindLine(LcLPickFrustumContext3f *context, const LcLPos3f &a, const LcLPos3f &b,
                        LcLPos3f *a_clipped, LcLPos3f *b_clipped, int *a_outside, int *b_outside) const;
    // Bits of the planes in use, not in ignore_mask, that p lies outside.
    int Classify(const LcLPos3f &p, int ignore_mask) const;

    // Moving the volume in place.
    void Translate(const LcLVec3f &v);
    void Rotate(const LcLMatrix3f &m);
    void Scale(double s);
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    // For a caller that already holds the inverse.
    void Transform(const LcLTransform3f &t, const LcLTransform3f &t_inverse);

    // The same on a copy.
    LcLPickFrustum3f TranslatedBy(const LcLVec3f &v) const;
    LcLPickFrustum3f RotatedBy(const LcLMatrix3f &m) const;
    LcLPickFrustum3f ScaledBy(double s) const;
    LcLPickFrustum3f TransformedBy(const LcLMatrix3f &m) const;
    LcLPickFrustum3f TransformedBy(const LcLAffine3f &a) const;
    LcLPickFrustum3f TransformedBy(const LcLMatrix4f &m) const;
    LcLPickFrustum3f TransformedBy(const LcLTransform3f &t) const;

private:
    // Signed distance from plane 4, positive into the volume.
    double Depth(const LcLPos3f &p) const { return m_planes[4].DistanceFromPlane(p); }
    // Reverses all six planes when the near plane's foot point lies outside
    // the far plane.
    void CheckOrientation();

    LcLPlane3f m_planes[6];
    int m_num_planes;
    int m_has_origin;
    LcLPos3f m_origin;
    LcLLine3f m_center_line;
    int m_from_frustum;
};
