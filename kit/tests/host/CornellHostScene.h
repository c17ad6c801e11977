// What the host tests of the Cornell box in a session share: its camera,
// the meshes of its surfaces, where a ray from the eye meets them, and a
// scan-line session view of it.
#pragma once

#include "RadiosityBoxScene.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace cornell_host
{

using Vec = std::array<double, 3>;
using Quad = std::array<Vec, 4>;
using radiosity_box::kLightFlags;
using radiosity_box::kLightInWorld;

// The published camera, and its field: a 25 mm film at 35 mm.
inline const Vec kEye = {0.278, 0.273, -0.8};
inline const double kHalfTan = 0.0125 / 0.035;

inline Vec Sub(const Vec &a, const Vec &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec Cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// One mesh of a surface's quadrilaterals, each wound and flat-shaded to
// face away from inside (a block's centre) or towards inside (the box's
// centre for a wall), cut into cuts x cuts quads so that the solution has
// vertices to show the light's fall and the shadows with.
inline RoadMesh SurfaceMesh(const char *name, const std::vector<Quad> &quads, const Vec &centre, bool outward,
                            int cuts)
{
    RoadMesh mesh;
    mesh.name = name;
    for (const Quad &q : quads) {
        Vec n = Cross(Sub(q[1], q[0]), Sub(q[2], q[0]));
        const double length = std::sqrt(Dot(n, n));
        for (double &c : n)
            c /= length;
        const bool facing = (Dot(n, Sub(q[0], centre)) > 0) == outward;
        if (!facing)
            for (double &c : n)
                c = -c;
        const Quad c = facing ? q : Quad{q[3], q[2], q[1], q[0]};
        const LtNat32 base = LtNat32(mesh.positions.size() / 3);
        for (int j = 0; j <= cuts; ++j)
            for (int i = 0; i <= cuts; ++i) {
                const double a = double(i) / cuts, b = double(j) / cuts;
                for (int k = 0; k < 3; ++k)
                    mesh.positions.push_back((1 - a) * (1 - b) * c[0][k] + a * (1 - b) * c[1][k] +
                                             a * b * c[2][k] + (1 - a) * b * c[3][k]);
                mesh.normals.insert(mesh.normals.end(), n.begin(), n.end());
            }
        for (int j = 0; j < cuts; ++j)
            for (int i = 0; i < cuts; ++i) {
                const LtNat32 corner = base + LtNat32(j * (cuts + 1) + i);
                mesh.indices.insert(mesh.indices.end(), {corner, corner + 1, corner + LtNat32(cuts) + 2,
                                                         corner + LtNat32(cuts) + 1});
                mesh.counts.push_back(4);
            }
    }
    return mesh;
}

// Where a ray from o along d meets quad q (a planar convex quadrilateral):
// the distance along d, or infinity.
inline double Hit(const Vec &o, const Vec &d, const Quad &q)
{
    const Vec n = Cross(Sub(q[1], q[0]), Sub(q[2], q[0]));
    const double denominator = Dot(n, d);
    if (std::fabs(denominator) < 1e-12)
        return INFINITY;
    const double t = Dot(n, Sub(q[0], o)) / denominator;
    if (t <= 1e-9)
        return INFINITY;
    const Vec p = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    for (int i = 0; i < 4; ++i)
        if (Dot(Cross(Sub(q[(i + 1) % 4], q[i]), Sub(p, q[i])), n) < 0)
            return INFINITY;
    return t;
}

// A scan-line session view of session's scene, size pixels square, seen
// from the published camera; the session's scene variable names scene.
// None when any of it failed.
inline LtEntity SessionView(LtEntity session, _LtDriver *driver, LtEntity scene, int size)
{
    using namespace radiosity_box;
    RoadCamera camera;
    std::memcpy(camera.from, kEye.data(), sizeof camera.from);
    camera.to[0] = kEye[0];
    camera.to[1] = kEye[1];
    camera.to[2] = 0;
    camera.angle = 2 * std::atan(kHalfTan) * 180 / M_PI;
    camera.width = camera.height = size;
    LtView view = RoadViewCreate(camera);
    if (!view)
        return nullptr;
    LtEntity shown = LiEntityCreateSessionView("cornell view", session, driver, nullptr, view);
    LiViewDestroy(view);
    if (!shown)
        return nullptr;
    const LtData method = RlDataNat32(kScanLine, LtTypeEnum), side = RlDataNat32(LtNat32(size));
    LtData value = RlDataPointer(scene);
    value.type = LtTypeGenericPtr;
    if ((LiEntitySetVariable(session, kSessionScene, &value) |
         LiEntitySetVariable(shown, kViewMethod, &method) | LiEntitySetVariable(shown, kViewWidth, &side) |
         LiEntitySetVariable(shown, kViewHeight, &side)) &
        2) {
        LiEntityDestroy(shown);
        return nullptr;
    }
    return shown;
}

} // namespace cornell_host
