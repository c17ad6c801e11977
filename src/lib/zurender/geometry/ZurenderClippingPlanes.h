// ZurenderClippingPlanes: the viewer's clip planes brought into one
// fragment's geometry frame, and the clipping of its triangles and line
// segments against them for the kit.
//
// Positions handed in are stored geometry coordinates; the planes are in
// the frame of those coordinates plus the geometry's origin offset (the
// frame the kit receives), so every test shifts by the offset first and new
// positions are shifted back. A triangle cut by the planes becomes a convex
// polygon of at most nine vertices, whose new vertices mix the normals,
// colours and texture coordinates of the triangle's three vertices by their
// barycentric weights.
#pragma once

#include "geometry/ZurenderClipVertex.h"
#include "pick/LcLPickFrustum3f.h"

class LcOaFragment;

class ZurenderClippingPlanes
{
public:
    enum
    {
        kMaxPlanes = 6,
        kMaxVertices = 9
    };
    // What ClassifyFragment answers.
    enum Classification
    {
        eINSIDE = 0,
        eOUTSIDE = 1,
        eSTRADDLING = 2
    };

    // No planes in use, no offset.
    ZurenderClippingPlanes() = default;
    // The first count planes of frustum (at most six), in the frame of
    // world coordinates, and the geometry's origin offset.
    ZurenderClippingPlanes(const LcLPickFrustum3f &frustum, int count, const LcLVec3f &offset);

    int GetNumPlanes() const { return m_num_planes; }
    const LcLPickFrustum3f &GetFrustum() const { return m_frustum; }
    const LcLVec3f &GetOffset() const { return m_offset; }

    // Moves the planes from world coordinates into the fragment's frame:
    // through the inverse of its local-to-world transform translated on the
    // left by the negated offset.
    void PrepareForFragment(const LcOaFragment &fragment);
    // Classification of the fragment's box shifted by the offset: the first
    // plane that the box lies wholly behind (eOUTSIDE) or crosses
    // (eSTRADDLING) decides; eINSIDE when none does or no planes are in use.
    Classification ClassifyFragment(const LcOaFragment &fragment) const;
    // The same for a box in the frame of the planes.
    Classification ClassifyBox(const LcLBox3f &box) const;

    // The part of triangle a, b, c inside the planes into out (room for
    // kMaxVertices); the number of vertices: 3 for a triangle wholly inside
    // or degenerate (passed on unchanged), 0 wholly outside, else the
    // polygon's vertices in order. colours and texCoords say which
    // attributes are mixed for new vertices.
    int ClipTriangle(const ZurenderClipVertex &a, const ZurenderClipVertex &b, const ZurenderClipVertex &c,
                     int colours, int texCoords, ZurenderClipVertex *out) const;
    // The segment's part inside the planes: 2 with the ends in out, or 0.
    int ClipLine(const double p[3], const double q[3], double out[2][3]) const;

    // The weights of a, b and c for point p of the triangle: the areas of the
    // sub-triangles opposite a and c over the whole, b taking the rest; 1, 0,
    // 0 for a triangle without area.
    static void BarycentricWeights(const LcLPos3f &p, const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c,
                                   double weights[3]);

private:
    LcLPickFrustum3f m_frustum;
    int m_num_planes = 0;
    LcLVec3f m_offset{0.0, 0.0, 0.0};
};
